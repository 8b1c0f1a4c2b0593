# Run by `cmake --install`: writes the desktop entry and its launcher into the build's staging
# folder with the full paths of the launcher, corrix and corrix-walk under the prefix being
# installed to.
foreach(kind GAMESDIR LIBEXECDIR)
    if(IS_ABSOLUTE "${CORRIX_${kind}}")
        set(full_${kind} "${CORRIX_${kind}}")
    else()
        set(full_${kind} "${CMAKE_INSTALL_PREFIX}/${CORRIX_${kind}}")
    endif()
endforeach()
set(CORRIX_PROGRAM "${full_GAMESDIR}/corrix")
set(CORRIX_WALK "${full_GAMESDIR}/corrix-walk")
set(CORRIX_LAUNCHER "${full_LIBEXECDIR}/corrix/corrix-desktop")
configure_file("${CORRIX_DATA}/corrix-desktop.in" "${CORRIX_STAGE}/corrix-desktop" @ONLY)
configure_file("${CORRIX_DATA}/${CORRIX_APP_ID}.desktop.in"
    "${CORRIX_STAGE}/${CORRIX_APP_ID}.desktop" @ONLY)
