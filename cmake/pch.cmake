# Precompiled Qt headers for the targets that use Qt (the windows, their
# tests and benchmarks): the Qt headers are parsed once per build tree
# instead of once per source file. The core libraries use no Qt and get none.
# One header is compiled (gkt_qt_pch) and every Qt target reuses it; a source
# that includes a header the set lacks still includes it as usual.
#   -DGKT_PCH=OFF builds without them.
option(GKT_PCH "Precompile the Qt headers of the window targets" ON)
if(NOT GKT_BUILD_GUI OR NOT GKT_PCH)
  return()
endif()

add_library(gkt_qt_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/qt_pch.cpp)
target_link_libraries(gkt_qt_pch PUBLIC Qt6::Widgets)
target_precompile_headers(gkt_qt_pch PRIVATE
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDir> <QFile> <QFileInfo>
  <QGroupBox> <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QMenuBar> <QMessageBox> <QObject>
  <QProgressBar> <QPushButton> <QSpinBox> <QStatusBar> <QString> <QTimer> <QTreeWidget>
  <QVBoxLayout> <QWidget>
  <functional> <memory> <string> <vector>)

# Every target of the tree that links Qt or a window library directly.
function(gkt_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    gkt_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

gkt_collect_targets(${PROJECT_SOURCE_DIR} gkt_all_targets)
foreach(t ${gkt_all_targets})
  get_target_property(type ${t} TYPE)
  if(t STREQUAL gkt_qt_pch OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
    continue()
  endif()
  get_target_property(libs ${t} LINK_LIBRARIES)
  if(libs MATCHES "Qt6::Widgets|Qt6::Test|gkt_gui|ostrel_window|ostrel_pages|vokalo_window")
    target_precompile_headers(${t} REUSE_FROM gkt_qt_pch)
  endif()
endforeach()
