/*
 * The FreeType modules of the web page's build, in place of FreeType's list of every driver:
 * the game opens TrueType fonts only (the Liberation faces it carries), hinted by the TrueType
 * driver's own interpreter, and draws them in grey levels. Each font format, hinter and
 * renderer left out is code the page neither downloads nor compiles.
 */

FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
