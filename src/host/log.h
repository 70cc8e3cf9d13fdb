#pragma once
// The host's diagnostic log category.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(bwHost)
