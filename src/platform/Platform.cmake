# Resources and the program entry of the platform layer.
#
# qel_add_resources(<target> [PACK_DIALOGS] <rc files...>) gives a program its
# dialog templates, icon and data resources: on Windows the resource compiler
# builds the .rc files into it; on Linux our generator turns them into tables
# that are compiled into it. With PACK_DIALOGS the generator packs the
# dialogs into one resource (platform/common/packed_dialogs.h), as the
# installer module carries them; on Windows it then writes them for the
# resource compiler, with the other resources of those files. On Linux, qel_linux_entry holds main(), which calls
# the module's WinMain; it is kept out of qel_platform so that test programs
# do not get it. On Windows, qel_windows_entry holds the program's entry
# point and the routine that binds the delay-loaded system libraries.
if(QEL_WINDOWS)
  enable_language(RC)
  add_library(qel_windows_entry OBJECT ${CMAKE_SOURCE_DIR}/src/platform/entry/windows_start.cpp
              ${CMAKE_SOURCE_DIR}/src/platform/entry/delay_load.cpp)
  qel_module_target(qel_windows_entry)
  # The generator runs on the build machine: it is built there, apart from
  # this tree's cross compiler, with the compressor it packs the dialogs with.
  include(ExternalProject)
  set(host_tools ${CMAKE_BINARY_DIR}/host-tools)
  set(QEL_HOST_RCGEN ${host_tools}/bin/qel_rcgen CACHE INTERNAL "The resource generator of the build machine")
  ExternalProject_Add(qel_host_rcgen
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${host_tools}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQEL_TESTS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_tools} --target qel_rcgen
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${QEL_HOST_RCGEN})

  function(qel_add_resources target)
    set(files ${ARGN})
    list(FIND files PACK_DIALOGS pack)
    if(pack EQUAL -1)
      foreach(rc ${files})
        get_filename_component(path ${rc} ABSOLUTE)
        target_sources(${target} PRIVATE ${path})
      endforeach()
      return()
    endif()
    list(REMOVE_ITEM files PACK_DIALOGS)
    set(inputs)
    foreach(rc ${files})
      get_filename_component(path ${rc} ABSOLUTE)
      list(APPEND inputs ${path})
    endforeach()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_dialogs)
    add_custom_command(OUTPUT ${out}.rc ${out}.bin
      COMMAND ${QEL_HOST_RCGEN} --windows-rc ${out}.rc -o ${out}.bin -d ${out}.d -I ${CMAKE_SOURCE_DIR}/resources -I ${CMAKE_SOURCE_DIR}/src ${inputs}
      DEPENDS qel_host_rcgen ${inputs}
      DEPFILE ${out}.d
      COMMENT "Packing the dialog templates of ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out}.rc)
  endfunction()
else()
  qel_glob(rcgen_sources src/platform/rcgen/*.cpp)
  # the module's dialogs are packed with the archiver's own compressor
  add_executable(qel_rcgen ${rcgen_sources})
  qel_tool_target(qel_rcgen)
  target_include_directories(qel_rcgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(qel_rcgen PRIVATE qel_pack)

  add_library(qel_linux_entry OBJECT ${CMAKE_SOURCE_DIR}/src/platform/entry/linux_main.cpp)
  qel_module_target(qel_linux_entry)

  function(qel_add_resources target)
    set(files ${ARGN})
    set(options)
    list(FIND files PACK_DIALOGS pack)
    if(NOT pack EQUAL -1)
      list(REMOVE_ITEM files PACK_DIALOGS)
      set(options --pack-dialogs)
    endif()
    set(inputs)
    foreach(rc ${files})
      get_filename_component(path ${rc} ABSOLUTE)
      list(APPEND inputs ${path})
    endforeach()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND qel_rcgen ${options} -o ${out} -d ${out}.d -I ${CMAKE_SOURCE_DIR}/resources -I ${CMAKE_SOURCE_DIR}/src ${inputs}
      DEPENDS qel_rcgen ${inputs}
      DEPFILE ${out}.d
      COMMENT "Generating the resource tables of ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  endfunction()
endif()
