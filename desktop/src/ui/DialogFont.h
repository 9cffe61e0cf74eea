// The font of the program's dialogs.
#pragma once

// Makes the dialog font the application's font: the forms place their widgets at fixed pixel
// positions measured for the narrow 8-point dialog font of the system they were drawn on, and this
// font keeps every label, check box and combo box text whole at those positions.
void InstallDialogFont();
