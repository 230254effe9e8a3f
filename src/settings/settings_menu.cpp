/*
 * Adds the settings action to the window and words the messages about settings that were cut,
 * could not be saved or name an unreachable folder. A triggered action runs the dialog, copies its
 * values into the shared settings, cuts them to their limits and then saves them.
 */
#include "settings_menu.h"

#include "data_folder.h"
#include "file_messages.h"
#include "settings_dialog.h"
#include "settings_file.h"
#include "settings_texts.h"
#include "window_host.h"

#include <QAction>
#include <QTimer>

QString settingsNotSavedMessage(FileError error)
{
    return FileMessages::saveFailed(QString::fromUtf16(SettingsFile::kFileName), error) +
        QString::fromUtf16(SettingsTexts::kKeptForRun);
}

QString cardFolderUnreachableMessage(const AppSettings& settings, const QString& dataDir)
{
    const QString folder = SettingsFile::cardFolder(settings, dataDir);
    if (folder.isEmpty() || DataFolder::check(folder) == DataFolder::FolderState::Usable)
        return {};
    // Names the folder as the shop typed it, not the resolved path that was checked.
    return QString::fromUtf16(SettingsTexts::kCardFolderUnreachable).arg(settings.cardFolder.trimmed());
}

void installSettingsMenu(WindowHost& host,
                         AppSettings& settings,
                         const Services& services,
                         const FileChooser& chooseFolder)
{
    QWidget* window = host.widget();
    auto* action = new QAction(QString::fromUtf16(SettingsTexts::kMenuItem), window);
    action->setObjectName(QStringLiteral("FileSettings"));
    host.addMenuAction(MenuGroup::FileSettings, action);

    // settings is held by reference and must outlive the connection, which ends with window, its
    // context object; services and chooseFolder are copied.
    QObject::connect(action, &QAction::triggered, window, [window, &settings, services, chooseFolder] {
        SettingsDialog dlg(settings, services, chooseFolder, window);
        if (dlg.exec() != QDialog::Accepted)
            return;
        // Kept for this run even when the file cannot take them.
        settings = dlg.values();
        // Comes before the save so that the file gets the cut text. The conditions box has no
        // limit of its own: 4100 plain letters typed there become 4000 here.
        if (SettingsFile::bound(settings))
            services.messages.error(window, QString::fromUtf16(SettingsTexts::kTextsCut));
        const FileError error = SettingsFile::save(services.programDir, settings);
        if (error != FileError::None)
            services.messages.error(window, settingsNotSavedMessage(error));
    });
}

// If the window is destroyed before the timer fires, the message is dropped.
void tellSettingsCut(WindowHost& host, const Services& services)
{
    QWidget* window = host.widget();
    // Once the window is up, so that the box has it for its parent.
    QTimer::singleShot(0, window, [window, services] {
        services.messages.error(window, QString::fromUtf16(SettingsTexts::kTextsCut));
    });
}
