#pragma once
#include <QString>
#include <functional>

// Called with a connection's name just before TF_DataModule::closeConnection closes it: work running
// beside it on the same file (a check in the background) stops first.
void addConnectionClosingHook(std::function<void(const QString& connectionName)> hook);
