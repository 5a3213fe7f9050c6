/*
 * Starts the JUCE application with MainApp as its application class.
 */
#include "app/MainApp.h"

START_JUCE_APPLICATION (MainApp)
