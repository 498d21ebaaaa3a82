#!/usr/bin/env bash
# ROM check: builds the module image (scripts/module_image.sh) and fails if the module or the
# image needs anything that flash cannot give:
# - the module's own objects, linked into one relocatable object, hold a writable or initialiser
#   byte, or leave a symbol undefined that is not an allowed library entry point;
# - the linked image (module, library objects, compiler helpers) holds a writable or initialiser
#   byte anywhere, or leaves any symbol undefined;
# - the PE32 image, rebased by its own relocations, differs from the same objects linked at
#   another base (an absolute address the firmware build tool would not fix up).
# Prints the code, constant-data and relocation sizes and the library objects the image carries.
#   scripts/rom_check.sh [OUT-DIR]        build the image into OUT-DIR, then check it
#   scripts/rom_check.sh --built DIR      check the image a build left in DIR
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --built ]; then
  out=${2:?usage: rom_check.sh --built DIR}
  for f in sources module.o module.elf module-rebased.elf module.efi module.map; do
    [ -f "$out/$f" ] || { echo "rom-check: $out/$f is missing: build the module-image target first" >&2; exit 1; }
  done
else
  out=${1:-build/rom-check}
  # A failed link or conversion still leaves the earlier steps' files; they are checked below, so
  # that the failure is named by the fault that caused it where the checks can see it.
  if ! "$top/scripts/module_image.sh" "$out" >/dev/null; then
    echo "rom-check: the module image does not build, link or convert (see above)" >&2
    image_failed=1
  fi
fi
[ -f "$out/module.o" ] || { echo "rom-check: FAILED: the module does not compile (see above)" >&2; exit 1; }
fail=${image_failed:-0}
# Arguments: the object and what it is. Every writable section and every initialiser section must
# be empty. The image's .rdata is exempt from the flag: the linker script fills it with constant
# input only, and marks it writable for the library's relocated pointer tables (.data.rel.ro).
check_sections() {
  local object=$1 what=$2 name flagsfield size
  while read -r name flagsfield size; do
    [ $((16#$size)) = 0 ] && continue
    case "$name" in
      .init|.fini|.init_array*|.fini_array*|.ctors*|.dtors*|.preinit_array*) ;;
      .rdata) [ "$what" = image ] && continue ;;
      *) case "$flagsfield" in *W*) ;; *) continue ;; esac ;;
    esac
    echo "rom-check: $what section $name holds $((16#$size)) bytes of writable or initialiser data" >&2
    fail=1
  done < <(readelf -SW "$object" | sed -n 's/^ *\[ *[0-9]*\] //p' |
           awk 'NF == 10 {print $1, $7, $5} NF == 9 {print $1, "-", $5}')
}

check_sections "$out/module.o" module
[ -f "$out/module.elf" ] && check_sections "$out/module.elf" image

allowed='^(lzma_[a-z_0-9]+|SHA256_(Init|Update|Final)|EVP_[A-Za-z_0-9]+|memcpy|memmove|memset|memcmp|__udivdi3|__umoddi3|__divdi3|__moddi3|__udivmoddi4|__divmoddi4|__ashldi3|__lshrdi3|__ashrdi3|__muldi3|__popcountsi2|__popcountdi2|__clzdi2|__ctzdi2)$'
while read -r sym; do
  [ -z "$sym" ] && continue
  if ! [[ "$sym" =~ $allowed ]]; then
    echo "rom-check: undefined symbol $sym is not an allowed library entry point" >&2
    fail=1
  fi
done < <(nm -u "$out/module.o" | awk '{print $2}')

# Nothing may be left for a loader but the relocations. (The static link refuses an undefined
# symbol already; this holds even if the link is ever made to allow them.)
[ -f "$out/module.elf" ] && while read -r sym; do
  [ -z "$sym" ] && continue
  echo "rom-check: the image leaves symbol $sym undefined" >&2
  fail=1
done < <(nm -u "$out/module.elf" | awk '{print $2}')

if [ ! -f "$out/module.efi" ] || [ ! -f "$out/module-rebased.elf" ]; then
  echo "rom-check: FAILED" >&2
  exit 1
fi
if ! python3 "$top/scripts/rebase_check.py" "$out/module.efi" "$out/module-rebased.elf" 0x100000; then
  fail=1
fi

# Sizes of the relocatable module object, as before the link, and of the image's sections.
code=0; rodata=0
while read -r name size; do
  case "$name" in
    .text*) code=$((code + size)) ;;
    .rodata*|.eh_frame*) rodata=$((rodata + size)) ;;
  esac
done < <(size -A "$out/module.o" | awk 'NR>2 && NF==3 {print $1, $2}')
sources=$(wc -l < "$out/sources")
echo "rom-check: $sources sources, code ${code} bytes, constant data ${rodata} bytes"
section_size() { size -A "$out/module.efi" | awk -v n="$1" '$1 == n {print $2}'; }
relocations=$(objdump -p "$out/module.efi" | grep -c 'HIGHLOW' || true)
echo "rom-check: image $(stat -c %s "$out/module.efi") bytes: code $(section_size .text) bytes," \
     "constant data $(section_size .rdata) bytes, relocations $(section_size .reloc) bytes ($relocations fixups)"
# Each library object the link pulled in, with the bytes it brings into the image.
awk '
  function hex(text,   i, value) {
    value = 0
    for (i = 3; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(tolower(text), i, 1)) - 1
    return value
  }
  /^Archive member included/ {members = 1; next}
  members && /^[^ ]/ && $0 !~ /^\// {members = 0}
  /^Linker script and memory map/ {map = 1; next}
  !map {next}
  /^\.(text|rdata)/ {keep = 1; next}
  /^[^ ]/ {keep = 0}
  keep && NF == 1 && $1 ~ /^\./ {pending = 1; next}
  keep && (NF == 4 || (pending && NF == 3)) && $NF ~ /\.a\(/ {
    size[$NF] += hex($(NF - 1))
  }
  {pending = 0}
  END {
    for (m in size) {
      if (size[m] == 0) continue
      name = m
      sub(/.*\//, "", name)
      printf "rom-check:   library object %-44s %6d bytes\n", name, size[m]
    }
  }
' "$out/module.map" | sort
# Input sections the linker marks writable that the image keeps as constant data: the pointer
# tables of position-independent library code, fixed up by the relocations and never written.
awk '
  /^Linker script and memory map/ {map = 1; next}
  !map {next}
  /^\.rdata/ {keep = 1; next}
  /^[^ ]/ {keep = 0}
  keep && NF == 1 && $1 ~ /^\.(data\.rel\.ro|got)/ {name = $1; next}
  keep && NF == 4 && $1 ~ /^\.(data\.rel\.ro|got)/ {name = $1; $1 = ""}
  keep && name != "" && NF >= 3 && $(NF - 1) != "0x0" {
    file = $NF
    sub(/.*\//, "", file)
    printf "rom-check:   constant after relocation: %s %s, %d bytes\n", file, name, hex($(NF - 1))
  }
  {name = ""}
  function hex(text,   i, value) {
    value = 0
    for (i = 3; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(tolower(text), i, 1)) - 1
    return value
  }
' "$out/module.map"
# Debian builds liblzma with the stack protector, whose canary sits at %gs:0x14 in a Linux
# thread. PEI's flat GS makes that linear address 0x14: constant while nothing writes it, so the
# checks hold, but a read of low memory all the same. Counted here so that a change shows.
canaries=$(objdump -d "$out/module.elf" | grep -c '%gs:0x14' || true)
echo "rom-check: stack-protector canary reads through %gs:0x14 in the image: $canaries"
[ "$fail" = 0 ] && echo "rom-check: passed" || { echo "rom-check: FAILED" >&2; exit 1; }
