#pragma once
// The export dialogs of the preview (PDF and JPEG) and their progress window.
