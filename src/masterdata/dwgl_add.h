/*
 * Declares the unit-adding dialog, including the message shown when no name is entered.
 */
#pragma once
#include "masterdata/dictwindow.h"

// Adds a unit ("增加单位").
class TF_Dwgl_Add : public DictAddDialog {
    Q_OBJECT
public:
    explicit TF_Dwgl_Add(QWidget* parent = nullptr);

protected:
    bool saveName(const QString& name) override;
    QString nameMessage() const override { return QStringLiteral("单位名称必须填写！"); }
};
