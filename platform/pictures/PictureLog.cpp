/*
 * Defines the logging category for pictures, passing warnings and above by default.
 */
#include "platform/pictures/PictureLog.h"

Q_LOGGING_CATEGORY(lcPictures, "vistaro.pictures", QtWarningMsg)
