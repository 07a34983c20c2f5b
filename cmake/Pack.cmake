# Writes the ZIP archive OUT (deflated entries) of FILES, paths relative to
# the working folder, which become the entries' names. A fixed time stamp
# keeps the archive the same from build to build.
file(ARCHIVE_CREATE OUTPUT ${OUT} PATHS ${FILES} FORMAT zip MTIME 0)
