/*
 * Converts every row of a table through the in-memory streams at reader block sizes 1, 2, 3, 7 and
 * 4096, each without and with a listener of changes, and stops at the first output that differs
 * from the expected bytes. check_table takes rows written in UTF-8 and turns both input and
 * expectation into Shift-JIS unless the conversion reads UTF-8; check_byte_table uses the rows'
 * bytes as they stand.
 */
#include <gtest/gtest.h>

#include "support/convert.h"
#include "support/sjis.h"

namespace tenmaru::test {

namespace {

void check_rows(const std::vector<conversion_case>& cases, const conversion& options, bool raw) {
  for (const auto& c : cases) {
    const bool as_written = raw || options.encoding == text_encoding::utf8;
    const std::string input = as_written ? c.input : sjis(c.input);
    const std::string expected = as_written ? c.expected : sjis(c.expected);
    for (std::size_t block : {1, 2, 3, 7, 4096}) {
      for (const bool listened : {false, true}) {
        conversion how = options;
        how.style = c.style;
        how.block_size = block;
        how.listened = listened;
        const std::string got = convert_bytes(input, how);
        ASSERT_EQ(got, expected) << "style " << c.style << " block " << block
                                 << (how.mode == read_mode::text ? " text mode" : "")
                                 << (listened ? " listened" : "") << "\n  input    "
                                 << readable(input) << "\n  got      " << readable(got)
                                 << "\n  expected " << readable(expected);
      }
    }
  }
}

}  // namespace

void check_table(const std::vector<conversion_case>& cases, const conversion& options) {
  check_rows(cases, options, false);
}

void check_byte_table(const std::vector<conversion_case>& cases, const conversion& options) {
  check_rows(cases, options, true);
}

}  // namespace tenmaru::test
