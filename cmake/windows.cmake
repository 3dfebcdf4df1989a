# What a Windows build of zetpa needs beyond the common settings: included from the top
# CMakeLists.txt when the target is Windows (the MinGW-w64 cross build or MSYS2).

# One .exe that needs no DLL beyond Windows' own: libstdc++, libgcc and winpthread are
# linked in.
add_link_options(-static)

# GCC keeps the stack of Windows x64 at its 16-byte alignment and cannot align a frame
# to 32 or 64 bytes, yet it spills AVX values with aligned moves (vmovdqa, vmovaps):
# those crash whenever the frame sits at an odd 16 (GCC bug 54412). The assembler
# (binutils 2.38 and later) turns every aligned vector move into its unaligned form,
# which is as fast on aligned data. Debian's MinGW-w64 GCC is patched to emit only
# unaligned moves already (Debian bug 939559); other builds, such as MSYS2's, may not
# be.
add_compile_options(-Wa,-muse-unaligned-vector-move)

if(CMAKE_CROSSCOMPILING)
  # The tests and the test discovery run under Wine, with a prefix of its own in the
  # build tree so that nothing depends on a home folder.
  find_program(ZETPA_WINE NAMES wine wine64 REQUIRED)
  find_program(ZETPA_WINESERVER NAMES wineserver)
  set(ZETPA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(ZETPA_WINE_ENV WINEPREFIX=${ZETPA_WINE_PREFIX} WINEDEBUG=-all
                     WINEDLLOVERRIDES=mscoree,mshtml=)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${ZETPA_WINE_ENV} ${ZETPA_WINE})
  # The build machine's paths as Windows sees them under Wine: its root is drive Z:.
  set(ZETPA_HOST_DRIVE "Z:")
else()
  set(ZETPA_HOST_DRIVE "")
endif()
