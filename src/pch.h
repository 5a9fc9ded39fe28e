#pragma once
// Precompiled header: the Qt headers nearly every file includes.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtSql>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>
