# Writes the module definition file DEF for the library DLL from the
# routines that the import library IMPORTS defines, as NM lists them
# ("_Name@N" for stdcall routines, "_Name" for the others).
execute_process(COMMAND ${NM} -g --defined-only ${IMPORTS} OUTPUT_VARIABLE listing
                ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${IMPORTS}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T _[A-Za-z0-9_@?$]+" routines "${listing}")
set(names)
foreach(line ${routines})
  string(REGEX REPLACE "^[0-9a-f]+ T _" "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\n" exports)
file(WRITE ${DEF} "LIBRARY ${DLL}\nEXPORTS\n${exports}\n")
