# The browser build (configure with emcmake, preset "web"): the program alone, built to
# WebAssembly with Debian's emscripten, beside its own page (web/). Emscripten's system
# libraries come prebuilt and frozen: there is no SDL, libpng or zlib here, so the build leaves
# out the SDL window, the PNG screenshots (the page makes its own from the canvas) and the tools.

# The program is optimised across its files, as the release build is (the carving loop's
# progress line, key poll and clock are calls into other files on every step): its sources are
# compiled to bitcode (-flto) and optimised together at the link. Emscripten's frozen system
# libraries have no link-time-optimised copies and are linked as they are; CMake's own switch
# would ask for them.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE OFF)
set(CORRIX_WEB_LTO $<$<CONFIG:Release>:-flto>)

# The program waits for input through browser promises (ASYNCIFY) and ends a run by unwinding
# to its entry point (C++ exceptions). The browser's calls that wait: the page's own (an event,
# a yield to the browser, a question), a sleep, and an fsync (the browser's folder writes its
# files out to IndexedDB then).
set(CORRIX_WEB_WAITS web_page_wait web_page_yield web_page_ask emscripten_sleep __wasi_fd_sync)
list(JOIN CORRIX_WEB_WAITS "','" CORRIX_WEB_WAITS_QUOTED)
set(CORRIX_WEB_FLAGS -fexceptions ${CORRIX_WEB_LTO})
set(CORRIX_WEB_LINK_FLAGS
    -fexceptions
    ${CORRIX_WEB_LTO}
    -sASYNCIFY=1
    -sASYNCIFY_IMPORTS=['${CORRIX_WEB_WAITS_QUOTED}']
    -sASYNCIFY_STACK_SIZE=65536
    -sINITIAL_MEMORY=33554432
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']
    -sEXPORTED_FUNCTIONS=['_main','_malloc','_free']
    -lidbfs.js)

# The font: gzip uncompresses it, the font tool (built here too, run by node) makes the table.
find_program(CORRIX_GZIP gzip REQUIRED)
find_program(CORRIX_NODE NAMES node nodejs REQUIRED)
add_executable(corrix_fontgen tools/fontgen/fontgen.cpp)
target_compile_options(corrix_fontgen PRIVATE ${CORRIX_WARNINGS})
target_link_options(corrix_fontgen PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node
    -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
set(CORRIX_FONT_PSF ${CMAKE_BINARY_DIR}/generated/font8x16.psf)
set(CORRIX_FONT_CPP ${CMAKE_BINARY_DIR}/generated/font8x16.cpp)
add_custom_command(OUTPUT ${CORRIX_FONT_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${CORRIX_GZIP} -dc ${CORRIX_FONT} > ${CORRIX_FONT_PSF}
    COMMAND ${CORRIX_NODE} $<TARGET_FILE:corrix_fontgen> ${CORRIX_FONT_PSF}
        ${CORRIX_FONT_CPP}
    DEPENDS corrix_fontgen ${CORRIX_FONT}
    COMMENT "Building the 8x16 font table")

file(GLOB_RECURSE CORRIX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
file(GLOB_RECURSE CORRIX_DESKTOP_ONLY CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/platform/host/sdl/*.cpp)
list(REMOVE_ITEM CORRIX_SOURCES ${CORRIX_DESKTOP_ONLY}
    ${CMAKE_SOURCE_DIR}/src/driver/main.cpp
    ${CMAKE_SOURCE_DIR}/src/page/main_web.cpp
    ${CMAKE_SOURCE_DIR}/src/page/maps_web.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/host/clock.cpp)
# The map outputs' cairo painter, and the export pipeline and batch over it, are the desktop
# tool's; the page paints the same primitives itself, into a canvas or an SVG text.
list(FILTER CORRIX_SOURCES EXCLUDE REGEX "/src/maps/(cairo|export)/")

# nlohmann/json is headers alone: the build takes Debian's through a folder of its own, so
# that none of the desktop's other headers comes into the WebAssembly build.
find_path(CORRIX_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)
set(CORRIX_WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${CORRIX_WEB_INCLUDE})
file(CREATE_LINK ${CORRIX_JSON_INCLUDE}/nlohmann ${CORRIX_WEB_INCLUDE}/nlohmann SYMBOLIC)

add_library(corrix_core STATIC ${CORRIX_SOURCES} ${CORRIX_FONT_CPP})
target_include_directories(corrix_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(corrix_core SYSTEM PUBLIC ${CORRIX_WEB_INCLUDE})
target_compile_options(corrix_core PRIVATE ${CORRIX_WARNINGS} ${CORRIX_WEB_FLAGS})

# Only the functions that may be on the stack while the program waits are instrumented for
# ASYNCIFY (every other one stays as the compiler made it: a program a quarter smaller, and
# no saving and restoring in the carving loop's callees). Which they are follows from the code:
# each program is first linked the same way with nothing instrumented and its functions' names
# kept (TARGET-waits, in waits/), and cmake/web_waits.js follows its calls from the waits above
# to every function that can reach one; the program is then linked with those alone
# (-sASYNCIFY_ONLY). A program made of the same sources is found the same calls, so no wait is
# ever left out of the list by an edit elsewhere.
find_program(CORRIX_WASM_DIS wasm-dis REQUIRED)
function(corrix_web_program target)
    set(probe ${target}-waits)
    set(dir ${CMAKE_BINARY_DIR}/waits)
    add_executable(${probe} ${ARGN})
    set_target_properties(${probe} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${dir})
    target_compile_options(${probe} PRIVATE ${CORRIX_WARNINGS} ${CORRIX_WEB_FLAGS})
    target_link_libraries(${probe} PRIVATE corrix_core)
    target_link_options(${probe} PRIVATE ${CORRIX_WEB_LINK_FLAGS} -sASYNCIFY_REMOVE=['*']
        --profiling-funcs)
    set(list ${dir}/${target}.waits)
    add_custom_command(OUTPUT ${list}
        COMMAND ${CORRIX_WASM_DIS} ${dir}/${probe}.wasm -o ${dir}/${probe}.wat
        COMMAND ${CORRIX_NODE} ${CMAKE_SOURCE_DIR}/cmake/web_waits.js ${dir}/${probe}.wat
            "$<JOIN:${CORRIX_WEB_WAITS},,>" ${list}
        DEPENDS ${probe} ${CMAKE_SOURCE_DIR}/cmake/web_waits.js
        COMMENT "Finding the functions of ${target} that may wait")
    add_custom_target(${target}_waits DEPENDS ${list})

    add_executable(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES SUFFIX ".js" LINK_DEPENDS ${list})
    add_dependencies(${target} ${target}_waits)
    target_compile_options(${target} PRIVATE ${CORRIX_WARNINGS} ${CORRIX_WEB_FLAGS})
    target_link_libraries(${target} PRIVATE corrix_core)
    target_link_options(${target} PRIVATE ${CORRIX_WEB_LINK_FLAGS} -sASYNCIFY_ONLY=@${list})
endfunction()

# corrix.js and corrix.wasm, beside the page's own files.
corrix_web_program(corrix src/page/main_web.cpp)

# corrix-maps.js and corrix-maps.wasm: the page's map outputs, which it fetches once its screen
# is up (src/page/maps_web.cpp). Nothing in them waits, so there is no ASYNCIFY, and they are
# made as small as they can be; a factory (corrixMaps) rather than a second global Module.
add_executable(corrix-maps src/page/maps_web.cpp)
set_target_properties(corrix-maps PROPERTIES SUFFIX ".js")
target_compile_options(corrix-maps PRIVATE ${CORRIX_WARNINGS} ${CORRIX_WEB_FLAGS})
target_link_libraries(corrix-maps PRIVATE corrix_core)
target_link_options(corrix-maps PRIVATE
    -fexceptions
    ${CORRIX_WEB_LTO}
    -Oz
    --no-entry
    -sMODULARIZE=1
    -sEXPORT_NAME=corrixMaps
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=['UTF8ToString','stringToUTF8','lengthBytesUTF8','HEAPU8']
    -sEXPORTED_FUNCTIONS=['_malloc','_free'])

# The page's files beside them; the pages' common head (web/head.html.in) goes into each
# page where it says <!-- the pages' common head -->. Each page then carries its own scripts,
# in the order it lists them, as one script written into it, and its style sheet, and asks for
# its program's files from the top of its head (cmake/web_bundle.js): the list of a page's
# scripts is the page's own.
file(GLOB CORRIX_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
list(FILTER CORRIX_PAGE_FILES EXCLUDE REGEX "\\.in$")
file(GLOB CORRIX_PAGE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.js)
set(CORRIX_PAGE_HEAD ${CMAKE_SOURCE_DIR}/web/head.html.in)
set(CORRIX_PAGE_OUTPUTS)
set(CORRIX_PAGES)
foreach(page_file ${CORRIX_PAGE_FILES})
    get_filename_component(name ${page_file} NAME)
    if(name MATCHES "\\.html$")
        add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
            COMMAND ${CMAKE_COMMAND} -DIN=${page_file} -DHEAD=${CORRIX_PAGE_HEAD}
                -DOUT=${CMAKE_BINARY_DIR}/${name} -P ${CMAKE_SOURCE_DIR}/cmake/web_head.cmake
            COMMAND ${CORRIX_NODE} ${CMAKE_SOURCE_DIR}/cmake/web_bundle.js
                ${CMAKE_BINARY_DIR}/${name} ${CMAKE_SOURCE_DIR}/web
            DEPENDS ${page_file} ${CORRIX_PAGE_HEAD} ${CMAKE_SOURCE_DIR}/cmake/web_head.cmake
                ${CMAKE_SOURCE_DIR}/cmake/web_bundle.js ${CORRIX_PAGE_SCRIPTS}
                ${CMAKE_SOURCE_DIR}/web/page.css)
        list(APPEND CORRIX_PAGES ${name})
    elseif(name MATCHES "\\.(js|css)$")
        continue() # written into the pages that load them
    else()
        add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
            COMMAND ${CMAKE_COMMAND} -E copy ${page_file} ${CMAKE_BINARY_DIR}/${name}
            DEPENDS ${page_file})
    endif()
    list(APPEND CORRIX_PAGE_OUTPUTS ${CMAKE_BINARY_DIR}/${name})
endforeach()
# The icons the manifest and the pages name.
foreach(icon corrix.svg corrix-256.png corrix-128.png corrix-64.png)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icons/${icon}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/icons/${icon}
            ${CMAKE_BINARY_DIR}/icons/${icon}
        DEPENDS ${CMAKE_SOURCE_DIR}/data/icons/${icon})
    list(APPEND CORRIX_PAGE_OUTPUTS ${CMAKE_BINARY_DIR}/icons/${icon})
endforeach()
add_custom_target(corrix_page ALL DEPENDS ${CORRIX_PAGE_OUTPUTS})

# corrix-walk, beside it (walk.html).
include(${CMAKE_SOURCE_DIR}/tools/walk/web.cmake)

# The service worker, made last from what the built pages load (cmake/web_offline.js).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sw.js
    COMMAND ${CORRIX_NODE} ${CMAKE_SOURCE_DIR}/cmake/web_offline.js ${CMAKE_BINARY_DIR}
        ${CMAKE_SOURCE_DIR}/web/sw.js.in ${CORRIX_PAGES}
    DEPENDS ${CORRIX_PAGE_OUTPUTS} ${CMAKE_SOURCE_DIR}/web/sw.js.in
        ${CMAKE_SOURCE_DIR}/cmake/web_offline.js corrix corrix-walk corrix-maps
        $<TARGET_FILE:corrix> $<TARGET_FILE:corrix-walk> $<TARGET_FILE:corrix-maps>
    COMMENT "Making the page's service worker")
add_custom_target(corrix_offline ALL DEPENDS ${CMAKE_BINARY_DIR}/sw.js)
