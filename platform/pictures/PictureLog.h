#pragma once

#include <QLoggingCategory>

// Why a picture gives a blank cell, one debug line for each; off unless asked for, with
// QT_LOGGING_RULES="vistaro.pictures.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPictures)
