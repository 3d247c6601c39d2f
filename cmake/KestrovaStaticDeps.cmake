# A program that converts one small file spends most of its life starting: the dynamic loader
# maps and relocates every shared library it names (libxml2 alone brings ICU, lzma and zlib).
# Release builds therefore take the outside libraries from their static archives where the
# platform has them, and the converter carries its own C++ runtime, so that it starts with the C
# library only. Sanitizer and fuzzing builds keep the shared libraries, which their runtimes
# expect.
option(KESTROVA_STATIC_DEPS "Link the outside libraries statically (Release programs start faster)"
       ON)

if(KESTROVA_SANITIZE OR KESTROVA_LIBFUZZER)
  set(KESTROVA_STATIC_DEPS OFF)
endif()

if(KESTROVA_STATIC_DEPS)
  # Relative relocations packed into a compact table: less for the loader to walk at start.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" kestrova_packed_relocs)
  if(kestrova_packed_relocs)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
  # The archives bring whole objects where a program calls one function of them; dropping the
  # sections nothing refers to leaves fewer pages for the loader to relocate and to fault in
  # (the cube conversion: 21 page faults fewer).
  check_linker_flag(CXX "-Wl,--gc-sections" kestrova_gc_sections)
  if(kestrova_gc_sections)
    add_link_options(-Wl,--gc-sections)
  endif()

  # Every find_library below and in the layers prefers an archive; the imported targets made
  # here, before the layers look for them, are the ones the layers then use.
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a ${CMAKE_FIND_LIBRARY_SUFFIXES})
  find_package(LibXml2 REQUIRED)
  if(LIBXML2_LIBRARY MATCHES "\\.a$")
    # An archive names none of what it needs: what libxml2 was built with.
    find_library(KESTROVA_ICUUC_LIBRARY icuuc REQUIRED)
    find_library(KESTROVA_ICUDATA_LIBRARY icudata REQUIRED)
    find_library(KESTROVA_LZMA_LIBRARY lzma REQUIRED)
    find_package(ZLIB REQUIRED)
    find_package(Threads REQUIRED)
    set_property(TARGET LibXml2::LibXml2 APPEND PROPERTY INTERFACE_LINK_LIBRARIES
                 ${KESTROVA_ICUUC_LIBRARY} ${KESTROVA_ICUDATA_LIBRARY} ${KESTROVA_LZMA_LIBRARY}
                 ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} m)
  endif()
  find_package(pugixml QUIET)
  if(TARGET pugixml::static)
    set_property(TARGET pugixml::pugixml PROPERTY INTERFACE_LINK_LIBRARIES pugixml::static)
  endif()
endif()

# kestrova_link_runtime_statically(<target>): the program carries its own C++ runtime. Only for
# a program that links no shared C++ library (a benchmark program links Google Benchmark's).
function(kestrova_link_runtime_statically target)
  if(KESTROVA_STATIC_DEPS AND TARGET ${target})
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
