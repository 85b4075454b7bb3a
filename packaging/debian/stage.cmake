# Run by CPack on the staged trees before it packs them: turns the plain
# `cmake --install` layout of each package into what Debian expects.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# gzip -n leaves out the name and time, so the packages are reproducible.
function(gzip_best file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

# Each package's documentation: the copyright file and the changelog (a
# native package names it changelog.gz).
function(stage_doc root package copyright)
  set(doc ${root}/share/doc/${package})
  file(COPY ${copyright} DESTINATION ${doc}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(COPY ${CPACK_CODEBOOK_CHANGELOG} DESTINATION ${doc}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  gzip_best(${doc}/changelog)
endfunction()

set(stage ${CPACK_TEMPORARY_DIRECTORY})

# codebook: the program, its templates, manual pages and completion.
set(root ${stage}/program${CPACK_PACKAGING_INSTALL_PREFIX})
# The compiler's version stamps are of no use in an installed program.
execute_process(COMMAND strip --remove-section=.comment ${root}/bin/codebook
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "strip ${root}/bin/codebook failed")
endif()
gzip_best(${root}/share/man/man1/codebook.1)
gzip_best(${root}/share/man/ru/man1/codebook.1)
# The copyright file carries the licence; a second copy would be redundant,
# so the README's link to LICENSE leads there instead.
file(REMOVE ${root}/share/doc/codebook/LICENSE)
file(READ ${root}/share/doc/codebook/README.md readme)
string(REPLACE "[LICENSE](LICENSE)" "[copyright](copyright)" readme "${readme}")
file(WRITE ${root}/share/doc/codebook/README.md "${readme}")
stage_doc(${root} codebook ${CPACK_CODEBOOK_DEBIAN_DIR}/copyright)

# codebook-typst: the script runs with Debian's node by its path, in place
# of the two lines that start the node a source tree was set up with.
set(root ${stage}/typst${CPACK_PACKAGING_INSTALL_PREFIX})
set(script ${root}/lib/codebook-typst/typst)
file(READ ${script} text)
string(REGEX REPLACE "^#!/bin/sh\n':' //;[^\n]*\n" "#!/usr/bin/node\n" text
       "${text}")
if(NOT text MATCHES "^#!/usr/bin/node\n")
  message(FATAL_ERROR "${script}: its first two lines were not replaced")
endif()
file(WRITE ${script} "${text}")
stage_doc(${root} codebook-typst ${CPACK_CODEBOOK_DEBIAN_DIR}/typst/copyright)
