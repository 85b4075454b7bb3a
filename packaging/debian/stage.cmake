# Run by CPack on the staged tree before it packs it: turns the plain
# `cmake --install` layout into what Debian expects of a package.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/codebook)

# gzip -n leaves out the name and time, so the package is reproducible.
function(gzip_best file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

# The compiler's version stamps are of no use in an installed program.
execute_process(COMMAND strip --remove-section=.comment ${root}/bin/codebook
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "strip ${root}/bin/codebook failed")
endif()

gzip_best(${root}/share/man/man1/codebook.1)
gzip_best(${root}/share/man/ru/man1/codebook.1)

# The copyright file carries the licence; a second copy would be redundant.
file(REMOVE ${doc}/LICENSE)
file(COPY ${CPACK_CODEBOOK_DEBIAN_DIR}/copyright DESTINATION ${doc}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# A native package (no Debian revision) names its changelog changelog.gz.
file(COPY ${CPACK_CODEBOOK_CHANGELOG} DESTINATION ${doc}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
gzip_best(${doc}/changelog)
