// config.json: read once when the host opens into gConfig, the one in-memory copy.
// A file with problems is reported and never written back for the rest of the run.
#pragma once

#include <QString>
#include <QStringList>

enum class TConfigState {
    Absent,   // no config.json: built-in defaults, gConfig stays {}
    Applied,  // read and applied without problems
    Broken    // read with problems: the valid parts apply, the rest keeps its defaults
};

struct TConfigResult {
    TConfigState state = TConfigState::Absent;
    QStringList problems;  // one readable sentence per problem
    bool migrated = false; // the legacy "connectionstring" became the "default" account
    bool saved = false;    // the migration was written back to the file
};

// The path of the configuration file: gAppDir + "config.json".
QString vnConfigPath();

// Resets gPort, gConfig, gMaxUploadSize, gExpire, gUploadDir, gErrorHtml and gSettings to their
// defaults, then reads and applies gAppDir + "config.json" when it exists.
TConfigResult vnApplyConfig();

// True when the file had problems at start; vnSaveConfig then refuses to write it.
bool vnConfigReadOnly();

// Writes gConfig to config.json (indented, atomically). False with a reason when the file was
// broken at start or cannot be written. Every writer of config.json goes through here.
bool vnSaveConfig(QString* error = nullptr);

// "simple" of gConfig as an integer; -1 when absent or not an integer.
int vnConfigSimple();
