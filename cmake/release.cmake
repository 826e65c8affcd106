# The build behind the downloads (KELVARO_RELEASE, set by scripts/package.sh): optimised, with
# debug information that is moved out of the executable into "<name>.debug" beside it. The
# shipped executable keeps only a link to that file (name and checksum), so a crash address
# from a user's machine can still be resolved here with the kept file.
#
# The same commit gives the same bytes, whatever folder it is built in and whenever: no build
# paths inside the objects and the debug information, no link time in the PE header (the
# linker writes none; objcopy writes the commit's time), the help file stamped the same way.
if(NOT WIN32)
  message(FATAL_ERROR "KELVARO_RELEASE builds the Windows downloads: use a mingw-w64 toolchain")
endif()
if(NOT CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  message(FATAL_ERROR "KELVARO_RELEASE needs CMAKE_BUILD_TYPE RelWithDebInfo (optimised, with "
                      "the debug information that is split off), not \"${CMAKE_BUILD_TYPE}\"")
endif()

# The moment the release is stamped with (PE header, help file): SOURCE_DATE_EPOCH, which
# scripts/package.sh sets to the commit's time; without it, the checked-out commit's time.
if(NOT KELVARO_SOURCE_DATE_EPOCH)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  else()
    execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_result)
    if(NOT git_result EQUAL 0)
      message(FATAL_ERROR "KELVARO_RELEASE: no SOURCE_DATE_EPOCH and no git commit to take it from")
    endif()
  endif()
  set(KELVARO_SOURCE_DATE_EPOCH "${epoch}" CACHE STRING "time stamp of the release (seconds, UTC)")
endif()
if(NOT KELVARO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "KELVARO_SOURCE_DATE_EPOCH \"${KELVARO_SOURCE_DATE_EPOCH}\" is not a number of seconds")
endif()

# The binary folder second: when it lies inside the source folder, its longer prefix is the
# one that matches (the compiler tries the maps given last first).
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX,ASM>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=kelvaro>"
                    "$<$<COMPILE_LANGUAGE:C,CXX,ASM>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>")
add_link_options(-Wl,--no-insert-timestamp)

if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "KELVARO_RELEASE: no objcopy of this toolchain was found")
endif()

# After each link: the debug information into <file>.debug, the executable stripped and
# linked to it. objcopy writes a new PE time stamp into both files: the release's moment,
# which it takes from SOURCE_DATE_EPOCH (without it, the current time).
function(kelvaro_split_debug_info target)
  set(file $<TARGET_FILE:${target}>)
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KELVARO_SOURCE_DATE_EPOCH} ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${file} ${file}.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${file}.debug ${file}
    COMMENT "Moving the debug information of ${target} into its .debug file"
    VERBATIM)
endfunction()
