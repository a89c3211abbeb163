# Installs the build into a prefix of its own, then builds and runs the consumer project
# against it twice: through find_package(keymap) and through pkg-config. Only the library's
# public headers may be installed.
#   cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=... -P this
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE Status OUTPUT_VARIABLE Out
                    ERROR_VARIABLE Out)
    if(NOT Status EQUAL 0)
        message(FATAL_ERROR "failed (${Status}): ${ARGN}\n${Out}")
    endif()
    set(Out "${Out}" PARENT_SCOPE)
endfunction()

function(expect_answer Program)
    run(${Program} ${WORK_DIR}/keyboard.ini)
    if(NOT Out STREQUAL "MoveUp=0x4055 fires=1\n")
        message(FATAL_ERROR "${Program} answered: ${Out}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(Prefix ${WORK_DIR}/prefix)
file(WRITE ${WORK_DIR}/keyboard.ini "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n")

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${Prefix})

file(GLOB_RECURSE Headers RELATIVE ${Prefix}/include ${Prefix}/include/*)
list(SORT Headers)
set(Public keymap/KeyNames.h keymap/KeyStringList.h keymap/KeyboardLayout.h keymap/ProfileFile.h
           keymap/ProfileSection.h keymap/ShortCut.h keymap/StringList.h)
if(NOT Headers STREQUAL Public)
    message(FATAL_ERROR "installed headers: ${Headers}\nexpected: ${Public}")
endif()

# find_package
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/with-cmake -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${Prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/with-cmake)
expect_answer(${WORK_DIR}/with-cmake/consumer)

# pkg-config
find_program(PkgConfig NAMES pkg-config pkgconf REQUIRED)
file(GLOB_RECURSE PcFile ${Prefix}/*/keymap.pc)
get_filename_component(PcDir "${PcFile}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${PcDir})
run(${PkgConfig} --cflags --libs keymap)
string(STRIP "${Out}" Flags)
separate_arguments(Flags UNIX_COMMAND "${Flags}")
run(${CXX} -std=c++20 ${CONSUMER_DIR}/main.cpp ${Flags} -o ${WORK_DIR}/with-pkg-config)
expect_answer(${WORK_DIR}/with-pkg-config)

file(REMOVE_RECURSE ${WORK_DIR})
