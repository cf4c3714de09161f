# bash completion for tenmaru: its options, the values of --encoding, and file names.
# Installed as share/bash-completion/completions/tenmaru; or source it from ~/.bashrc.

_tenmaru() {
  local options="-h -1 -2 -3 -4 --check --in-place --diff --keep-line-ends --text-command=
    --encoding= --keep-verbatim --keep-ellipsis --thorough --help --version"
  local encodings="auto sjis utf8"
  local cur=${COMP_WORDS[COMP_CWORD]}
  local option="" value=""

  # bash splits "--encoding=u" at the '=' when '=' is one of its word breaks (the default):
  # the words are then "--encoding", "=" and "u".
  if [[ $cur == = ]] && ((COMP_CWORD >= 1)); then
    option=${COMP_WORDS[COMP_CWORD - 1]}=
  elif ((COMP_CWORD >= 2)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}=
    value=$cur
  elif [[ $cur == --*=* ]]; then
    option=${cur%%=*}=
    value=${cur#*=}
  fi

  COMPREPLY=()
  if [[ -n $option ]]; then
    local prefix=""
    [[ $cur == --*=* ]] && prefix=$option  # '=' is no word break: the reply is the whole word
    case $option in
      --encoding=)
        local choice
        for choice in $(compgen -W "$encodings" -- "$value"); do COMPREPLY+=("$prefix$choice"); done
        ;;
      --text-command=) compopt +o default 2>/dev/null ;;  # command names: nothing to offer
    esac
    return 0
  fi

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    # An option that takes a value gets no space after its '='.
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  # Anything else is a file name, completed by readline (complete -o default).
  return 0
}

complete -o default -F _tenmaru tenmaru
