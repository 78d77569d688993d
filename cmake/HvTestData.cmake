# The test corpora scripts/fetch_test_data fetches (tests only).
#
# hv_test_data_cache(<var>)
#   The folder scripts/fetch_test_data fills: $HV_TEST_DATA_CACHE, else
#   ${XDG_CACHE_HOME:-~/.cache}/halvane/test-data. Each package is in <folder>/<name>/package.

function(hv_test_data_cache var)
  if(NOT "$ENV{HV_TEST_DATA_CACHE}" STREQUAL "")
    set(cache "$ENV{HV_TEST_DATA_CACHE}")
  elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache "$ENV{XDG_CACHE_HOME}/halvane/test-data")
  else()
    set(cache "$ENV{HOME}/.cache/halvane/test-data")
  endif()
  set(${var} "${cache}" PARENT_SCOPE)
endfunction()
