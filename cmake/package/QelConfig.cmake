# find_package(Qel): the installed qel as the imported program Qel::qel, and
#
#   qel_add_installer(NAME target PAYLOAD_DIR dir SCRIPT file
#                     [PLATFORM windows|linux-x86_64|linux-aarch64] [MODULE file]
#                     [OUTPUT name] [LEVEL 0-5] [SOLID] [DEPENDS targets-or-files...]
#                     [OPTIONS qel-a-options...])
#
# which builds the installer OUTPUT (default: NAME, with .exe for Windows) in
# the current binary folder as the target NAME, part of the default build:
# everything below PAYLOAD_DIR packed with `qel a`, SCRIPT its install
# script, joined to the module qel has for PLATFORM (default: the one it runs
# on) or to MODULE. It is made again when the script, a file of the payload
# or one of DEPENDS changes (a folder the build itself fills is named with
# the targets that fill it in DEPENDS).
get_filename_component(_qel_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET Qel::qel)
  add_executable(Qel::qel IMPORTED)
  set_target_properties(Qel::qel PROPERTIES IMPORTED_LOCATION "${_qel_prefix}/bin/qel")
endif()
if(NOT EXISTS "${_qel_prefix}/bin/qel")
  set(Qel_FOUND FALSE)
  set(Qel_NOT_FOUND_MESSAGE "no qel at ${_qel_prefix}/bin/qel")
  return()
endif()

function(qel_add_installer)
  cmake_parse_arguments(PARSE_ARGV 0 arg "SOLID" "NAME;PAYLOAD_DIR;SCRIPT;PLATFORM;MODULE;OUTPUT;LEVEL"
                        "DEPENDS;OPTIONS")
  foreach(required NAME PAYLOAD_DIR SCRIPT)
    if(NOT arg_${required})
      message(FATAL_ERROR "qel_add_installer: give ${required}")
    endif()
  endforeach()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qel_add_installer: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(arg_PLATFORM AND arg_MODULE)
    message(FATAL_ERROR "qel_add_installer: give PLATFORM or MODULE, not both")
  endif()
  set(output ${arg_OUTPUT})
  if(NOT output)
    set(output ${arg_NAME})
    if(arg_PLATFORM STREQUAL "windows")
      set(output ${arg_NAME}.exe)
    endif()
  endif()
  if(NOT IS_ABSOLUTE "${output}")
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${output})
  endif()
  get_filename_component(payload "${arg_PAYLOAD_DIR}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(script "${arg_SCRIPT}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(options -q --replace -z ${script})
  if(arg_LEVEL MATCHES "^[0-5]$")
    list(APPEND options -m${arg_LEVEL})
  elseif(arg_LEVEL)
    message(FATAL_ERROR "qel_add_installer: LEVEL is 0 to 5, not ${arg_LEVEL}")
  endif()
  if(arg_SOLID)
    list(APPEND options -s)
  endif()
  if(arg_MODULE)
    get_filename_component(module "${arg_MODULE}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND options --sfx ${module})
  elseif(arg_PLATFORM)
    list(APPEND options --platform ${arg_PLATFORM})
  else()
    list(APPEND options --platform linux-${CMAKE_HOST_SYSTEM_PROCESSOR})
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${payload}/*)
  add_custom_command(OUTPUT ${output}
    COMMAND Qel::qel a ${options} ${arg_OPTIONS} ${output} .
    WORKING_DIRECTORY ${payload}
    DEPENDS ${script} ${files} ${module} ${arg_DEPENDS}
    COMMENT "Building the installer ${output}"
    VERBATIM)
  add_custom_target(${arg_NAME} ALL DEPENDS ${output})
endfunction()
