#!/usr/bin/env bash
# Builds the module as firmware would carry it: every module source compiled for a freestanding
# IA-32 target with the target backend of the hardware layer, the objects linked into one
# relocatable object (module.o), that object linked with the library objects it calls (liblzma's
# decoder, libcrypto's SHA-256, the compiler's 64-bit arithmetic helpers) into one image at its
# final addresses (module.elf, with the relocations kept), and that image written as a PE32 image
# of an EFI boot-service driver (module.efi) and as the firmware file that carries it (module.ffs),
# with the image offset of each of its functions beside it (module.functions).
#   scripts/module_image.sh OUT-DIR
# CXX names the compiler: g++ (the default, the image the board carries) or clang++ (the second
# image, build/module-image-clang), each with the same flags and the same library objects.
# The ROM check (scripts/rom_check.sh) checks what this leaves in OUT-DIR.
set -euo pipefail

out=${1:?usage: module_image.sh OUT-DIR}
top=$(cd "$(dirname "$0")/.." && pwd)
cxx=${CXX:-g++}
jobs=${JOBS:-$(nproc)}
command -v "$cxx" >/dev/null ||
  { echo "module-image: compiler $cxx not found (scripts/setup.sh --clang installs clang++)" >&2; exit 1; }
rm -rf "$out" && mkdir -p "$out/obj"

flags=(-m32 -std=c++20 -O2 -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
       -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables
       -fno-common -Wall -Wextra -Werror=return-type -I"$top")
# Debian's g++ -m32 targets the i686 without SSE; a clang may default to a later processor, so
# its target is named, and both images run on the same processors with the same registers.
if "$cxx" --version | grep -q clang; then flags+=(-march=i686); fi

mapfile -t sources < <(cd "$top" && find module -name '*.cpp' ! -name '*_host.cpp' | sort)
[ "${#sources[@]}" -gt 0 ] || { echo "module-image: no module sources found" >&2; exit 1; }
printf '%s\n' "${sources[@]}" > "$out/sources"
objects=()
for src in "${sources[@]}"; do objects+=("$out/obj/$(echo "$src" | tr '/' '_').o"); done
# One compiler per source, several at a time; any failure fails the build.
printf '%s\n' "${sources[@]}" |
  xargs -P "$jobs" -I{} sh -c 'obj="$1/obj/$(echo "$2" | tr / _).o"; shift 2; exec "$@" -c "$0" -o "$obj"' \
    "$top/{}" "$out" "{}" "$cxx" "${flags[@]}"
ld -m elf_i386 -r -o "$out/module.o" "${objects[@]}"

# The entry point is the C++ function ModuleEntry; its mangled name depends on the parameter types.
entry=$(nm "$out/module.o" | awk '$2 == "T" {print $3}' | while read -r s; do
          case "$(echo "$s" | c++filt)" in ModuleEntry\(*) echo "$s" ;; esac
        done)
[ -n "$entry" ] || { echo "module-image: no ModuleEntry in the module" >&2; exit 1; }

libdir() { "$cxx" -m32 -print-file-name="$1"; }
libraries=("$(libdir liblzma.a)" "$(libdir libcrypto.a)" "$("$cxx" -m32 -print-libgcc-file-name)")
for library in "${libraries[@]}"; do
  [ -f "$library" ] || { echo "module-image: library $library not found" >&2; exit 1; }
done
# Arguments: output, extra linker options. Archive members are taken only as far as the module's
# references reach; the group lets a library member pull in another library's.
link_image() {
  local output=$1
  shift
  ld -m elf_i386 -static -nostdlib -q --no-warn-rwx-segments "$@" -T "$top/scripts/module_image.ld" \
     -e "$entry" -o "$output" "$out/module.o" --start-group "${libraries[@]}" --end-group
}
link_image "$out/module.elf" -Map "$out/module.map"
# The same link 1 MiB higher: the ROM check rebases the PE32 image by its relocations and
# compares it with this.
link_image "$out/module-rebased.elf" --defsym ImageBase=0x100000

python3 "$top/scripts/pe32_image.py" "$out/module.elf" "$out/module.efi" "$entry"
python3 "$top/scripts/ffs_file.py" "$out/module.efi" "$out/module.ffs"
python3 "$top/scripts/function_table.py" "$out/module.elf" "$out/module.functions"
echo "module-image: $out/module.efi ($(stat -c %s "$out/module.efi") bytes), $out/module.ffs"
