// Comments: a percent sign that reaches the scanner starts one, up to the end of its line, as TeX
// reads it. In running text the marks of a comment are still converted, but nothing else begins
// there, so a commented-out $, \[ or \begin{equation} changes nothing; in math a comment is
// copied as it stands, so a commented-out \end{equation} ends nothing.
#include "scanner/rules.h"

namespace tenmaru {

namespace {

constexpr byte_set make_all_but_line_feed() {
  byte_set set{};
  for (auto& b : set.has) b = true;
  set.has[LINE_FEED] = false;
  return set;
}
constexpr byte_set ALL_BUT_LINE_FEED = make_all_but_line_feed();

}  // namespace

void begin_comment(text_run& r) {
  r.put('%');
  ++r.i;
  r.s.in_comment = true;
  r.s.last_unit = scanner::unit::other;
  r.s.text_context = scanner::context::english;
}

void end_comment(text_run& r) {
  r.copy(r.here(), 1);
  ++r.i;
  r.s.in_comment = false;
}

void copy_math_comment(text_run& r) {
  byte_run comment(ALL_BUT_LINE_FEED);
  r.take_copied(comment);
}

}  // namespace tenmaru
