// Script discovery, web, download and wait functions.
