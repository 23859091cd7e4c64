# The installer module qelsfx: WinMain and everything else from qel_module,
# the dialogs and the icon from resources/qelsfx.rc. The module must stay
# small (an appended archive is found only up to offset 131,068), so it is
# stripped, unused sections are dropped, and its size is printed and tested.
# The Linux module carries what Windows gives the other one (the window
# system, the terminal renderer, the headless driver, the registry store,
# the program-group server): it may be bigger. Its file grows in steps of
# 4 KiB (its read-only-after-start data must end on a page), so its limit
# is one step below the one that would pass that offset.
set(QEL_MODULE_SIZE_LIMIT 102400 CACHE INTERNAL "Largest size of the stripped Windows module, in bytes")
set(QEL_LINUX_MODULE_SIZE_LIMIT 129024 CACHE INTERNAL "Largest size of the stripped Linux module, in bytes")
# The arm64 module's file grows byte by byte (cmake/aarch64-linux-gnu.cmake
# packs its data right after its code), so its limit is the offset itself,
# less a little room for the archive's marker search.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(QEL_LINUX_MODULE_SIZE_LIMIT 130048 CACHE INTERNAL "Largest size of the stripped Linux module, in bytes")
endif()
if(QEL_WINDOWS)
  set(limit ${QEL_MODULE_SIZE_LIMIT})
else()
  set(limit ${QEL_LINUX_MODULE_SIZE_LIMIT})
endif()

# qel_add_module(NAME OUTPUT_NAME MODULE_LIBRARY): one installer module
# program from the module library given (the one with the uninstaller, or
# the one without), with the start-up, resources, size steps and check.
function(qel_add_module name output module_library)
  if(QEL_WINDOWS)
    add_executable(${name} WIN32 $<TARGET_OBJECTS:qel_windows_entry>)
    add_dependencies(${name} qel_delay_load_libraries)
    # The module's own entry point instead of the run-time library's start-up
    # code, and no default libraries: KERNEL32 and the C run-time are its only
    # imports at start, every other system library is delay-loaded
    # (cmake/DelayLoad.cmake). WinMain lives in a library that is searched
    # before the entry point asks for it.
    target_link_options(${name} PRIVATE -s -nostartfiles -nodefaultlibs -Wl,--gc-sections -Wl,-u,_WinMain@16
                        -Wl,-e,_WinMainCRTStartup)
    set(libraries "$<LINK_GROUP:RESCAN,${module_library},qel_core>" qel_platform ${QEL_MODULE_SYSTEM_LIBRARIES})
  else()
    add_executable(${name} ${CMAKE_SOURCE_DIR}/src/platform/entry/linux_main.cpp)
    qel_module_target(${name})
    target_compile_options(${name} PRIVATE ${QEL_FIXED_ADDRESS_FLAGS})
    # A few C library routines made of others the module imports anyway.
    if(NOT QEL_SANITIZE)
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/entry/library_calls.cpp)
    endif()
    # Runs on glibc 2.28 and later: the calls the current library versions
    # anew are bound to their old versions (not under the sanitizers, whose
    # run-time has its own start-up).
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND NOT QEL_SANITIZE)
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/entry/glibc_baseline.cpp)
      target_link_options(${name} PRIVATE -Wl,--wrap=__libc_start_main)
    endif()
    # A fixed load address and no page padding between code and data: 12 KiB less.
    target_link_options(${name} PRIVATE -s -no-pie -Wl,--gc-sections -Wl,--as-needed -Wl,-z,noseparate-code)
    # Nothing in the module unwinds its stack (it throws nothing) and nobody
    # reads a build id of the stripped file it ships as: the frame index's
    # segment and the id's note are left out (some 130 bytes on arm64). The
    # sanitizers' run-time unwinds for its reports: their tree keeps both.
    if(NOT QEL_SANITIZE)
      target_link_options(${name} PRIVATE -Wl,--build-id=none -Wl,--no-eh-frame-hdr)
    endif()
    set(libraries "$<LINK_GROUP:RESCAN,${module_library},qelsfx_core>" qelsfx_platform)
  endif()
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output})
  # In one piece rather than in parallel parts, so that each call knows
  # the registers its callee leaves alone: 0.3 KiB less arm64 module.
  if(QEL_MODULE_LTO)
    target_link_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-flto=auto>
                        $<$<NOT:$<CONFIG:Debug>>:-flto-partition=none>)
  endif()
  # the dialogs packed; the Windows module's manifest and version information,
  # which qel a rewrites, as they are
  qel_add_resources(${name} PACK_DIALOGS ${CMAKE_SOURCE_DIR}/resources/qelsfx.rc ${CMAKE_SOURCE_DIR}/resources/module_texts.rc)
  if(QEL_WINDOWS)
    qel_add_resources(${name} ${CMAKE_SOURCE_DIR}/resources/qelsfx_windows.rc)
  endif()
  target_link_libraries(${name} PRIVATE ${libraries})
  if(NOT QEL_WINDOWS)
    # Nothing reads the section table when the module runs, nor the sections
    # outside the segments (the compiler's note of its version): they go,
    # after a copy that keeps them for the tools that inspect the imports.
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> ${CMAKE_CURRENT_BINARY_DIR}/${output}.with-sections
      COMMAND qel_elftrim $<TARGET_FILE:${name}>
      VERBATIM)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${name}> -DLIMIT=${limit}
            -P ${CMAKE_SOURCE_DIR}/src/shell/ModuleSize.cmake
    VERBATIM)
endfunction()

if(TARGET qel_module)
  if(QEL_WINDOWS)
    # The cross compiler puts zero-filled data into the file when every
    # object has a section of its own; the module's big tables must stay in .bss.
    add_library(qel_module_lite STATIC ${module_sources} ${no_uninstaller_sources})
    qel_module_target(qel_module_lite)
    target_link_libraries(qel_module_lite PUBLIC qel_core qel_platform)
    foreach(library qel_platform qel_decoder qel_core qel_module qel_module_lite qel_windows_entry)
      target_compile_options(${library} PRIVATE -fno-data-sections)
    endforeach()
    include(${CMAKE_SOURCE_DIR}/cmake/DelayLoad.cmake)
    qel_delay_load_libraries(delay_libraries user32 gdi32 advapi32 shell32 comctl32 ole32)
    set(QEL_MODULE_SYSTEM_LIBRARIES ${delay_libraries} mingwex msvcrt kernel32 gcc)
    qel_add_module(qelsfx qelsfx qel_module)
    qel_add_module(qelsfx_lite qelsfx-lite qel_module_lite)
  else()
    # The Linux module is linked at a fixed address, and its code is built
    # for one: absolute addresses instead of position-independent ones make
    # it 1.7 KiB smaller. The tool and the tests keep the position-
    # independent libraries built from the same sources.
    set(QEL_FIXED_ADDRESS_FLAGS -fno-pie)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
      # The arm64 module's code and data lie within a megabyte, so an address
      # takes one instruction instead of two: 4.5 KiB less. The link fails
      # ("relocation truncated to fit") if its data outgrow that: big
      # buffers are allocated once at run time, as the terminal's cells are.
      list(APPEND QEL_FIXED_ADDRESS_FLAGS -mcmodel=tiny)
    endif()
    add_library(qelsfx_decoder OBJECT ${decoder_sources})
    qel_module_target(qelsfx_decoder SPEED)
    add_library(qelsfx_platform STATIC ${platform_sources})
    add_library(qelsfx_core STATIC ${core_sources} $<TARGET_OBJECTS:qelsfx_decoder>)
    add_library(qelsfx_module_common OBJECT ${module_sources})
    add_library(qelsfx_module STATIC $<TARGET_OBJECTS:qelsfx_module_common> ${uninstaller_sources})
    add_library(qelsfx_module_lite STATIC $<TARGET_OBJECTS:qelsfx_module_common> ${no_uninstaller_sources})
    foreach(library qelsfx_platform qelsfx_core qelsfx_module_common qelsfx_module qelsfx_module_lite)
      qel_module_target(${library})
    endforeach()
    foreach(library qelsfx_decoder qelsfx_platform qelsfx_core qelsfx_module_common qelsfx_module qelsfx_module_lite)
      target_compile_options(${library} PRIVATE ${QEL_FIXED_ADDRESS_FLAGS})
    endforeach()
    add_executable(qel_elftrim ${CMAKE_SOURCE_DIR}/src/platform/elftrim/elf_trim.cpp)
    qel_tool_target(qel_elftrim)
    qel_add_module(qelsfx qelsfx qelsfx_module)
    qel_add_module(qelsfx_lite qelsfx-lite qelsfx_module_lite)
  endif()
  set(QEL_MODULE_WITH_SECTIONS ${CMAKE_CURRENT_BINARY_DIR}/qelsfx.with-sections CACHE INTERNAL
      "The Linux module before its section table was taken away")
endif()
