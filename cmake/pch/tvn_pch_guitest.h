// The widget set plus the parts of Qt Test every test uses. Only headers that do
// not look at which Qt modules the test links (QT_GUI_LIB and the like) may come in, or a
// test linking another set of modules could not use the precompiled header.
#pragma once
#include "tvn_pch_gui.h"
#include <QtTest/qsignalspy.h>
#include <QtTest/qtestcase.h>
#include <QtTest/qtestdata.h>
#include <QtTest/qtesteventloop.h>
