# The tone builder page and its wave layout ask, open files and show menus without an
# event loop of their own: what ends meanwhile (a conversion, the keyboard's answer) would
# be applied inside the handler that asked, under the areas and lists it holds. A dialog
# is shown with open() and a menu with popup(), and the answer goes to a continuation.
# So do the editor pages' part and sync-button menus. This fails on any nested loop left
# in these files. The process's own loop (main()) and a worker's live in files of their
# own, out of this reach.
set(files)
foreach(pattern soundedit/gui/tonebuilder/*.cpp soundedit/gui/tonebuilder/*.h
        widgets/WaveLayout*.cpp widgets/WaveLayout*.h
        soundedit/gui/framework/EditorWidgetBase.cpp soundedit/gui/framework/PartsSyncButton.cpp)
    file(GLOB found ${SOURCE_DIR}/${pattern})
    list(APPEND files ${found})
endforeach()
if(NOT files)
    message(FATAL_ERROR "No page or layout source under ${SOURCE_DIR}")
endif()
# exec() of a dialog, box, menu or loop; a QEventLoop; the static dialogs, which exec.
set(nested "([.>]|::)exec[ \t]*\\(|QEventLoop|QFileDialog::get[A-Za-z]+[ \t]*\\("
    "|QMessageBox::(question|information|warning|critical|about)[ \t]*\\("
    "|QInputDialog::get[A-Za-z]+[ \t]*\\(|QColorDialog::getColor|QFontDialog::getFont")
string(CONCAT nested ${nested})
set(hits 0)
foreach(file IN LISTS files)
    file(STRINGS ${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "${nested}")
            file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
            message(SEND_ERROR "${name}:${number}: a nested event loop: ${CMAKE_MATCH_0}")
            math(EXPR hits "${hits} + 1")
        endif()
    endforeach()
endforeach()
message(STATUS "${hits} nested event loops in the tone builder page, its layout and the editor pages' menus")
