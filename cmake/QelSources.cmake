# Sources are found by folder, so adding a file needs no edit here.
function(qel_glob out)
  set(files)
  foreach(pattern ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Module code is optimised for size (the module must stay small), most
# strongly where the compiler offers it (-Oz: 1.4 KiB less Linux module,
# 0.4 KiB less Windows module than -Os); with SPEED (the decoder's hot
# loops) for speed instead, unless QEL_MODULE_SIZE_FIRST (a processor whose
# code is too big for the module otherwise: cmake/aarch64-linux-gnu.cmake).
# On Linux, calls into the C library go through the address table directly,
# without the lazy-binding stubs: 0.7 KiB less module.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-Oz QEL_HAS_OZ)
function(qel_module_target target)
  set(level -Os)
  if(QEL_HAS_OZ)
    set(level -Oz)
  endif()
  if(ARGV1 STREQUAL "SPEED" AND NOT QEL_MODULE_SIZE_FIRST)
    set(level -O2)
  endif()
  # Code kept small saves its registers once at the start of a routine
  # rather than on each path that needs them (shrink-wrapping copies the
  # saves and restores): 0.3 KiB less arm64 module; a routine is inlined
  # whole or not at all, never its first part alone (which adds a copy of
  # the test and a call to the rest): 0.1 KiB; and like ends of branches
  # are left to the later merge of the machine code: 64 bytes. The decoder
  # keeps the compiler's choices, which serve its hot loops.
  if(NOT ARGV1 STREQUAL "SPEED")
    set(small -fno-shrink-wrap -fno-partial-inlining -fno-tree-tail-merge)
    target_compile_options(${target} PRIVATE "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:${small}>")
  endif()
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${QEL_MODULE_FLAGS}>
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:${level}>)
  # The module is linked as one unit (each function keeps its own level);
  # the objects keep their machine code too, for the tests and the tool.
  if(QEL_MODULE_LTO)
    target_compile_options(${target} PRIVATE $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-flto
      -ffat-lto-objects>)
  endif()
  if(NOT QEL_WINDOWS)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-plt>)
  else()
    # The delay-loaded libraries' routines are declared without the import
    # attribute, so that calls name the routines themselves: the linker
    # keeps a delay-load stub only when its routine is called by that name
    # (cmake/DelayLoad.cmake).
    target_compile_definitions(${target} PRIVATE _USER32_ _GDI32_ _ADVAPI32_ _SHELL32_ _COMCTL32_ _OLE32_)
    # The 32-bit Windows convention aligns the stack to 4 bytes; keeping it
    # at 16 around every call (the compiler's default) only costs code, as
    # the module uses no vector instructions. Nothing unwinds the module's
    # stack (no exceptions, no debugger in the field), so no routine keeps
    # a frame pointer either: a kilobyte less.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-mpreferred-stack-boundary=2 -fomit-frame-pointer>)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()

# The tool, the encoder and the tests are optimised for speed.
function(qel_tool_target target)
  target_compile_options(${target} PRIVATE ${QEL_WARNINGS}
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-O3>)
endfunction()
