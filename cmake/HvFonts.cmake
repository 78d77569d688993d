# Font build steps and the pinned font inputs (components/fonts).
#
# hv_font_caches(<font cache var> <step cache var>)
#   The folder scripts/fetch_fonts fills ($HV_FONT_CACHE, else
#   ${XDG_CACHE_HOME:-~/.cache}/halvane/fonts) and the folder the font steps cache their
#   outputs in ($HV_FONT_BUILD_CACHE, else "font-builds" beside the font cache).
#
# hv_font_step(NAME <step> OUTPUT_DIR <dir> SOURCE <file> FONT_CACHE <dir> CACHE <dir>)
#   A build rule that runs scripts/font_steps.py for <step>: it checks the step's font
#   files against scripts/fonts.manifest, reuses or fills the cache and writes
#   <dir>/<file> and the files it embeds. It reads no library of the build, so it waits
#   for none.
#
# hv_font_libraries(ICU <version> HARFBUZZ <version> FREETYPE <version>)
#   Prints the versions of the text libraries found, with a notice for each one that
#   differs from scripts/fonts.libraries (never an error).

function(hv_font_caches font_cache_var step_cache_var)
  if(NOT "$ENV{HV_FONT_CACHE}" STREQUAL "")
    set(font_cache "$ENV{HV_FONT_CACHE}")
  elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(font_cache "$ENV{XDG_CACHE_HOME}/halvane/fonts")
  else()
    set(font_cache "$ENV{HOME}/.cache/halvane/fonts")
  endif()
  if(NOT "$ENV{HV_FONT_BUILD_CACHE}" STREQUAL "")
    set(step_cache "$ENV{HV_FONT_BUILD_CACHE}")
  else()
    get_filename_component(parent "${font_cache}" DIRECTORY)
    set(step_cache "${parent}/font-builds")
  endif()
  set(${font_cache_var} "${font_cache}" PARENT_SCOPE)
  set(${step_cache_var} "${step_cache}" PARENT_SCOPE)
endfunction()

function(hv_font_step)
  cmake_parse_arguments(ARG "" "NAME;OUTPUT_DIR;SOURCE;FONT_CACHE;CACHE" "" ${ARGN})
  set(scripts ${PROJECT_SOURCE_DIR}/scripts)
  add_custom_command(OUTPUT ${ARG_OUTPUT_DIR}/${ARG_SOURCE}
    COMMAND ${HV_FONT_PYTHON} ${scripts}/font_steps.py run ${ARG_NAME} --output ${ARG_OUTPUT_DIR}
      --font-cache ${ARG_FONT_CACHE} --cache ${ARG_CACHE} --depfile ${ARG_OUTPUT_DIR}/${ARG_SOURCE}.d
    DEPENDS ${scripts}/font_steps.py ${scripts}/fonts.manifest ${scripts}/embed.py
    DEPFILE ${ARG_OUTPUT_DIR}/${ARG_SOURCE}.d
    COMMENT "Font step ${ARG_NAME}"
    VERBATIM)
endfunction()

function(hv_font_libraries)
  cmake_parse_arguments(ARG "" "ICU;HARFBUZZ;FREETYPE" "" ${ARGN})
  set(record ${PROJECT_SOURCE_DIR}/scripts/fonts.libraries)
  file(STRINGS ${record} lines REGEX "^[a-z]+ ")
  set(found "icu ${ARG_ICU}" "harfbuzz ${ARG_HARFBUZZ}" "freetype ${ARG_FREETYPE}")
  message(STATUS "Text libraries: ICU ${ARG_ICU}, HarfBuzz ${ARG_HARFBUZZ}, FreeType ${ARG_FREETYPE}")
  foreach(entry IN LISTS found)
    string(REGEX REPLACE " .*" "" name "${entry}")
    set(recorded "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^${name} (.*)$")
        set(recorded "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(NOT "${entry}" STREQUAL "${name} ${recorded}")
      message(NOTICE "Notice: this build uses ${entry}, but scripts/fonts.libraries records ${name} "
        "'${recorded}': layouts and frames may differ from the committed ones (the golden frame and "
        "layout tests tell). Update scripts/fonts.libraries once they pass.")
    endif()
  endforeach()
endfunction()
