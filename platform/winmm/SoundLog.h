#pragma once
// Why a sound stream failed, was lost or timed out. Off by default; turn it on with
// QT_LOGGING_RULES="keylark.sound=true". Any thread may log.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSound)
