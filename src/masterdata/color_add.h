/*
 * Declares the colour add dialog; saveName inserts the row and nameMessage is shown for an empty
 * name.
 */
#pragma once
#include "masterdata/dictwindow.h"

// Adds a colour ("颜色").
class TF_Color_Add : public DictAddDialog {
    Q_OBJECT
public:
    explicit TF_Color_Add(QWidget* parent = nullptr);

protected:
    bool saveName(const QString& name) override;
    QString nameMessage() const override { return QStringLiteral("颜色名称必须填写！"); }
};
