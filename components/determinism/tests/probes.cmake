# Probes of bit-identical results: the same program built at -O0 and at -O2 for the
# build machine's own instruction set (where fused multiply-add exists; -O3 where
# -march=native is refused) must print the same output, and a library built on the
# deterministic math must call none of the platform's transcendentals.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-march=native HV_HAS_MARCH_NATIVE)
set(HV_PROBE_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})

# hv_flag_probes(<prefix> TEST <test> SOURCES <files...> [INCLUDES <dirs...>]
#                [LIBRARIES <targets...>]): the executables <prefix>_O0 and
# <prefix>_native and the test comparing their outputs.
function(hv_flag_probes prefix)
  cmake_parse_arguments(ARG "" "TEST" "SOURCES;INCLUDES;LIBRARIES" ${ARGN})
  foreach(variant IN ITEMS O0 native)
    set(probe ${prefix}_${variant})
    add_executable(${probe} ${ARG_SOURCES})
    target_include_directories(${probe} PRIVATE ${ARG_INCLUDES})
    target_link_libraries(${probe} PRIVATE ${ARG_LIBRARIES})
    if(variant STREQUAL "O0")
      target_compile_options(${probe} PRIVATE -O0)
    elseif(HV_HAS_MARCH_NATIVE)
      target_compile_options(${probe} PRIVATE -O2 -march=native)
    else()
      target_compile_options(${probe} PRIVATE -O3)
    endif()
  endforeach()
  add_test(NAME ${ARG_TEST}
    COMMAND ${CMAKE_COMMAND}
      -DFIRST=$<TARGET_FILE:${prefix}_O0>
      -DSECOND=$<TARGET_FILE:${prefix}_native>
      -P ${HV_PROBE_SCRIPTS}/compare_probes.cmake)
endfunction()

# hv_no_libm_test(<test> <library target>)
function(hv_no_libm_test test library)
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${library}>
      -P ${HV_PROBE_SCRIPTS}/no_libm.cmake)
endfunction()
