// The product's web host setting and the daily check for a newer version.
