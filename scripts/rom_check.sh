#!/usr/bin/env bash
# ROM check: builds every module source for a freestanding IA-32 target, links the objects into
# one relocatable object and fails if any writable or initialiser section holds a byte or if a
# symbol is left undefined that is not an allowed library entry point. Prints the code and
# constant-data sizes.
set -euo pipefail

out=${1:-build/rom-check}
top=$(cd "$(dirname "$0")/.." && pwd)
cxx=${CXX:-g++}
rm -rf "$out" && mkdir -p "$out/obj"

flags=(-m32 -std=c++20 -O2 -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
       -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables
       -fno-common -Wall -Wextra -Werror=return-type -I"$top")

mapfile -t sources < <(cd "$top" && find module -name '*.cpp' ! -name '*_host.cpp' | sort)
[ "${#sources[@]}" -gt 0 ] || { echo "rom-check: no module sources found" >&2; exit 1; }
objects=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "$src" | tr '/' '_' ).o"
  "$cxx" "${flags[@]}" -c "$top/$src" -o "$obj"
  objects+=("$obj")
done
ld -m elf_i386 -r -o "$out/module.o" "${objects[@]}"

fail=0
# Every writable section and every initialiser section must be empty.
while read -r name flagsfield size; do
  [ $((16#$size)) = 0 ] && continue
  case "$name" in
    .init_array*|.fini_array*|.ctors*|.dtors*|.preinit_array*) ;;
    *) case "$flagsfield" in *W*) ;; *) continue ;; esac ;;
  esac
  echo "rom-check: section $name holds $((16#$size)) bytes of writable or initialiser data" >&2
  fail=1
done < <(readelf -SW "$out/module.o" | sed -n 's/^ *\[ *[0-9]*\] //p' |
         awk 'NF == 10 {print $1, $7, $5} NF == 9 {print $1, "-", $5}')

allowed='^(lzma_[a-z_0-9]+|SHA256_(Init|Update|Final)|EVP_[A-Za-z_0-9]+|memcpy|memmove|memset|memcmp|__udivdi3|__umoddi3|__divdi3|__moddi3|__udivmoddi4|__divmoddi4|__ashldi3|__lshrdi3|__ashrdi3|__muldi3|__popcountsi2|__popcountdi2|__clzdi2|__ctzdi2)$'
while read -r sym; do
  [ -z "$sym" ] && continue
  if ! [[ "$sym" =~ $allowed ]]; then
    echo "rom-check: undefined symbol $sym is not an allowed library entry point" >&2
    fail=1
  fi
done < <(nm -u "$out/module.o" | awk '{print $2}')

code=0; rodata=0
while read -r name size; do
  case "$name" in
    .text*) code=$((code + size)) ;;
    .rodata*|.eh_frame*) rodata=$((rodata + size)) ;;
  esac
done < <(size -A "$out/module.o" | awk 'NR>2 && NF==3 {print $1, $2}')
echo "rom-check: ${#sources[@]} sources, code ${code} bytes, constant data ${rodata} bytes"
[ "$fail" = 0 ] && echo "rom-check: passed" || { echo "rom-check: FAILED" >&2; exit 1; }
