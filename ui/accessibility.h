#pragma once
// What assistive tools (screen readers) are told about the main window: every
// input named by its label, value labels read with their captions, the grid
// and the close image named.
class TMainForm;

void DescribeForAssistiveTools(TMainForm& form);
