// Values the page build puts in (vite.config.ts `define`).
declare const __QUILLET_VERSION__: string;
