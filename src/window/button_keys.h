#pragma once

class QPushButton;

// Enter presses the focused push button, as Space does, the way the clerk's desktop
// behaves everywhere (Qt does so only for the default buttons of dialogs).
void pressOnEnter(QPushButton* button);
