/*
 * Defines the process's settings object, which holds the declared defaults until changed.
 */
#include "vnSettings.h"

TVNSettings gSettings;
