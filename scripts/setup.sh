#!/usr/bin/env bash
# Installs what the IA-32 host build needs on Debian 12. Does nothing when it is all there.
#   scripts/setup.sh [--clang] [--coverage]
set -euo pipefail

packages=(
  g++-multilib cmake make binutils
  liblzma-dev:i386 libssl-dev:i386
  libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
  libfmt-dev:i386 libtomlplusplus-dev:i386
  libcli11-dev nlohmann-json3-dev
  libzydis-dev:i386  # the x86 decoder of image boots (peisim boot --image)
  xz-utils
  python3 uefitool-cli imagemagick libpng-dev:i386
  python3-jsonschema  # Debian's /usr/bin/python3 validates the JSON reports against docs/*.schema.json
  chromium  # loads the report pages in the browser test
)
# --clang: what the clang builds (the module's second image, which every build with the tests
# makes; ./dev fuzz, ./dev ubsan clang) need besides the multilib headers and libraries above: the
# compiler, and the sanitizer and libFuzzer runtimes, whose i386 builds come with the amd64
# package. Never the :i386 runtime package: apt would then remove the multilib compiler.
for option in "$@"; do
  case "$option" in
    --clang) packages+=(clang libclang-rt-14-dev) ;;
    # --coverage: gcovr turns the gcov counts of ./dev coverage into its HTML and summary reports.
    --coverage) packages+=(gcovr) ;;
    *) echo "setup: unknown option '$option' (--clang or --coverage)" >&2; exit 2 ;;
  esac
done

need_arch=0
dpkg --print-foreign-architectures | grep -qx i386 || need_arch=1

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "$need_arch" = 0 ] && [ "${#missing[@]}" = 0 ]; then
  exit 0
fi

if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "setup: missing packages (${missing[*]:-i386 architecture}); run this script as root or with sudo rights" >&2
  exit 1
fi

echo "setup: installing ${missing[*]:-i386 architecture}" >&2
export DEBIAN_FRONTEND=noninteractive
[ "$need_arch" = 1 ] && "${as_root[@]}" dpkg --add-architecture i386
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
