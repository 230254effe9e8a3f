# Copies SRC to DST when SRC exists; the help page may not be written yet.
if(EXISTS "${SRC}")
    file(COPY_FILE "${SRC}" "${DST}" ONLY_IF_DIFFERENT)
endif()
