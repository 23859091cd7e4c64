# Resources and the program entry of the platform layer.
#
# qel_add_resources(<target> <rc files...>) gives a program its dialog
# templates, icon and data resources: on Windows the resource compiler builds
# the .rc files into it; on Linux our generator turns them into tables that
# are compiled into it. On Linux, qel_linux_entry holds main(), which calls
# the module's WinMain; it is kept out of qel_platform so that test programs
# do not get it. On Windows, qel_windows_entry holds the program's entry
# point and the routine that binds the delay-loaded system libraries.
if(QEL_WINDOWS)
  enable_language(RC)
  add_library(qel_windows_entry OBJECT ${CMAKE_SOURCE_DIR}/src/platform/entry/windows_start.cpp
              ${CMAKE_SOURCE_DIR}/src/platform/entry/delay_load.cpp)
  qel_module_target(qel_windows_entry)
  function(qel_add_resources target)
    foreach(rc ${ARGN})
      get_filename_component(path ${rc} ABSOLUTE)
      target_sources(${target} PRIVATE ${path})
    endforeach()
  endfunction()
else()
  qel_glob(rcgen_sources src/platform/rcgen/*.cpp)
  add_executable(qel_rcgen ${rcgen_sources})
  qel_tool_target(qel_rcgen)

  add_library(qel_linux_entry OBJECT ${CMAKE_SOURCE_DIR}/src/platform/entry/linux_main.cpp)
  qel_module_target(qel_linux_entry)

  function(qel_add_resources target)
    set(inputs)
    foreach(rc ${ARGN})
      get_filename_component(path ${rc} ABSOLUTE)
      list(APPEND inputs ${path})
    endforeach()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND qel_rcgen -o ${out} -d ${out}.d -I ${CMAKE_SOURCE_DIR}/resources ${inputs}
      DEPENDS qel_rcgen ${inputs}
      DEPFILE ${out}.d
      COMMENT "Generating the resource tables of ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  endfunction()
endif()
