# Run by cpack once it has installed the files it packs (CPACK_PRE_BUILD_SCRIPTS):
# the installer's list of its files, which its script (NSIS.template.in)
# goes through to check what it unpacked, move it into place, add up its
# size and, in the uninstaller, remove exactly those files.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT files)
set(lines "")
foreach(file IN LISTS files)
    string(REPLACE "/" "\\" file "${file}")
    string(APPEND lines "!insertmacro \${MACRO} \"${file}\"\n")
endforeach()
if(lines STREQUAL "")
    message(FATAL_ERROR "cpack installed no files into ${CPACK_TEMPORARY_DIRECTORY}")
endif()
set(CPACK_NORVALE_FOR_EACH_FILE "${lines}")
