# Prints the size of a built module (MODULE) against LIMIT bytes. With
# CHECK=ON it fails when the module is over the limit; a module listed in
# OPTIONAL that does not exist is passed over.
# Run with -P, where no policy is set unless the script sets it (IN_LIST).
cmake_minimum_required(VERSION 3.20)
foreach(path ${MODULE} ${OPTIONAL})
  if(NOT EXISTS ${path})
    if(path IN_LIST OPTIONAL)
      continue()
    endif()
    message(FATAL_ERROR "module not built: ${path}")
  endif()
  file(SIZE ${path} size)
  math(EXPR kib "(${size} + 1023) / 1024")
  math(EXPR limitKib "${LIMIT} / 1024")
  message("module size: ${path}: ${size} bytes (${kib} KiB of ${limitKib} KiB)")
  if(CHECK AND size GREATER LIMIT)
    message(FATAL_ERROR "${path} is over ${limitKib} KiB")
  endif()
endforeach()
