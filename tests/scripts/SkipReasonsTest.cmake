# scripts/skip-reasons over a JUnit file of ctest's, in a locale whose encoding is ASCII: it prints the
# file EXPECTED byte for byte, and where the file is missing it fails with exit code 1, naming it.
# Run as a script:
#   cmake -DPYTHON=<python3> -DSCRIPT=<scripts/skip-reasons> -DJUNIT=<file> -DEXPECTED=<file> -P SkipReasonsTest.cmake
cmake_minimum_required(VERSION 3.20)

set(ENV{LC_ALL} C)
set(ENV{PYTHONIOENCODING} ascii)
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${JUNIT} RESULT_VARIABLE code OUTPUT_VARIABLE printed
  ERROR_VARIABLE errors)
file(READ ${EXPECTED} expected)
if(NOT code EQUAL 0 OR NOT printed STREQUAL expected)
  # Plain message() prints the texts as they are; FATAL_ERROR's would wrap their lines.
  message("it printed:\n${printed}${errors}where this was expected:\n${expected}")
  message(FATAL_ERROR "over ${JUNIT}, exit code ${code}, and not what was expected")
endif()

set(missing ${JUNIT}.missing)
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${missing} RESULT_VARIABLE code OUTPUT_VARIABLE printed
  ERROR_VARIABLE errors)
set(refusal "scripts/skip-reasons: cannot read ${missing}: No such file or directory\n")
if(NOT code EQUAL 1 OR NOT printed STREQUAL "" OR NOT errors STREQUAL refusal)
  message("it printed:\n${printed}${errors}where this was expected:\n${refusal}")
  message(FATAL_ERROR "over a missing file, exit code ${code}, where 1 was expected with that line")
endif()
