# The IA-32 host build with clang instead of g++: the sanitizer builds check both compilers, and
# libFuzzer comes only with clang. clang -m32 uses the same multilib headers, crt files and :i386
# libraries as g++.
include(${CMAKE_CURRENT_LIST_DIR}/ia32-toolchain.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
