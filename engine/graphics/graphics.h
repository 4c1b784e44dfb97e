// The rendering model shared by the headless runner and the desktop renderer: assets (materials,
// sprites, animation clips), the components that draw or animate, and the camera brain. Nothing
// here draws; the desktop renderer reads this state (GraphicsRegistry lists what is live).
#pragma once

namespace eng {

// Makes every graphics component and asset type known to content. Call once at start-up.
void registerGraphicsTypes();

}  // namespace eng
