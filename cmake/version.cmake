# The program's version, written once: KELVARO_VERSION ("1.02"). The window title, the version
# resource, the download names and the installer's product version are all derived from it
# here. A release is numbered as a decimal with two places (1.02, 1.03, 1.10, 2.00); a single
# place ("1.1") means the same as "1.10".
#
# Windows Installer compares product versions as numbers, field by field (major.minor.build),
# and decides from that whether a package replaces the installed one. The places after the
# point become one field each: 1.02 -> 1.0.2, 1.03 -> 1.0.3, 1.10 -> 1.1.0, 2.00 -> 2.0.0.
# That keeps every later release above every earlier one, in the order the decimals have,
# and it is the file version the resource has always carried (1,0,2,0). Reading the places
# as one number instead (1.02 -> 1.2.0) would order 1.1 (which is 1.10) below 1.02 and give
# 1.2 and 1.02 the same product version.
set(KELVARO_VERSION "1.02" CACHE STRING "Kelvaro's version: a decimal with one or two places")

if(NOT KELVARO_VERSION MATCHES "^([0-9]+)\\.([0-9])([0-9]?)$")
  message(FATAL_ERROR "KELVARO_VERSION \"${KELVARO_VERSION}\" is not a version like 1.02 "
                      "(a whole number, a point, one or two digits)")
endif()
set(KELVARO_VERSION_MAJOR ${CMAKE_MATCH_1})
set(KELVARO_VERSION_TENTHS ${CMAKE_MATCH_2})
set(KELVARO_VERSION_HUNDREDTHS ${CMAKE_MATCH_3})
if(KELVARO_VERSION_HUNDREDTHS STREQUAL "")
  set(KELVARO_VERSION_HUNDREDTHS 0)
endif()
# The product version's major field is at most 255 for Windows Installer.
if(KELVARO_VERSION_MAJOR GREATER 255)
  message(FATAL_ERROR "KELVARO_VERSION \"${KELVARO_VERSION}\": the major number is above 255")
endif()
math(EXPR KELVARO_VERSION_MAJOR "${KELVARO_VERSION_MAJOR}")  # no leading zeros
set(KELVARO_PRODUCT_VERSION
    "${KELVARO_VERSION_MAJOR}.${KELVARO_VERSION_TENTHS}.${KELVARO_VERSION_HUNDREDTHS}")

# For the sources (the title) and the resource script (the version block).
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelvaro_version.h.in
               ${CMAKE_BINARY_DIR}/generated/kelvaro_version.h @ONLY)
# For scripts/package.sh: the names and the installer's version of this build.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kelvaro-version.env
     CONTENT "KELVARO_VERSION=${KELVARO_VERSION}\nKELVARO_PRODUCT_VERSION=${KELVARO_PRODUCT_VERSION}\n")
