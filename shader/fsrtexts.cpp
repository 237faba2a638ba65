// The FSR function texts spliced into pixel text when a pass calls fsrEASU or fsrRCAS:
// the portability header, the edge-adaptive upscaling (twelve taps, a Lanczos-like kernel
// stretched along the local edge, the result kept within the 2x2 neighbourhood) and the
// contrast-adaptive sharpening (a five-tap cross with a limited negative lobe). The
// Duzod texts keep their constants as float bit patterns and use bit-trick
// approximations; the GLSL texts, pasted into programs without a version line, keep
// floats and use plain reciprocals and roots. Lines start at column 0 and braces stand
// on lines of their own where a block spans lines, since the flattening of pass texts
// indents by the first character of each line.
#include "shader/fsrtexts.h"

#include <string.h>  // Required for: memcpy()

#include "shader/vertexprogram.h"

// ---------------------------------------------------------------------------------------
// Duzod dialect.

const char* const shader_functions_FSR_header = R"(
// FSR portability header: bit casts, types, constructors and helpers
#define AF1_AU1(x) as_type<float>(uint(x))
#define AU1_AF1(x) as_type<uint>(float(x))
#define AF2_AU2(x) as_type<float2>(uint2(x))
#define AU2_AF2(x) as_type<uint2>(float2(x))
#define AF3_AU3(x) as_type<float3>(uint3(x))
#define AU3_AF3(x) as_type<uint3>(float3(x))
#define AF4_AU4(x) as_type<float4>(uint4(x))
#define AU4_AF4(x) as_type<uint4>(float4(x))

#define AF1 float
#define AF2 float2
#define AF3 float3
#define AF4 float4
#define AU1 uint
#define AU2 uint2
#define AU3 uint3
#define AU4 uint4
#define ASU1 int
#define ASU2 int2
#define ASU3 int3
#define ASU4 int4
#define AP1 uint

#define AF1_(a) float(a)
#define AF2_(a) float2(a)
#define AF3_(a) float3(a)
#define AF4_(a) float4(a)
#define AU1_(a) uint(a)
#define AU2_(a) uint2(a)
#define AU3_(a) uint3(a)
#define AU4_(a) uint4(a)

AF1 ARcpF1(AF1 x){return AF1_(1.0)/x;}
AF1 AMax3F1(AF1 x,AF1 y,AF1 z){return max(x,max(y,z));}
AF2 AMax3F2(AF2 x,AF2 y,AF2 z){return max(x,max(y,z));}
AF3 AMax3F3(AF3 x,AF3 y,AF3 z){return max(x,max(y,z));}
AF4 AMax3F4(AF4 x,AF4 y,AF4 z){return max(x,max(y,z));}
AF1 AMin3F1(AF1 x,AF1 y,AF1 z){return min(x,min(y,z));}
AF2 AMin3F2(AF2 x,AF2 y,AF2 z){return min(x,min(y,z));}
AF3 AMin3F3(AF3 x,AF3 y,AF3 z){return min(x,min(y,z));}
AF4 AMin3F4(AF4 x,AF4 y,AF4 z){return min(x,min(y,z));}

// Approximations on the bits of a float: square root, reciprocal, reciprocal refined by
// one Newton step, reciprocal square root.
AF1 APrxLoSqrtF1(AF1 a){return AF1_AU1((AU1_AF1(a)>>AU1_(1))+AU1_(0x1fbc4639));}
AF1 APrxLoRcpF1(AF1 a){return AF1_AU1(AU1_(0x7ef07ebb)-AU1_AF1(a));}
AF1 APrxMedRcpF1(AF1 a){AF1 b=AF1_AU1(AU1_(0x7ef19fff)-AU1_AF1(a));return b*(-b*a+AF1_(2.0));}
AF1 APrxLoRsqF1(AF1 a){return AF1_AU1(AU1_(0x5f347d74)-(AU1_AF1(a)>>AU1_(1)));}
AF1 AMinF1(AF1 a,AF1 b){return min(a,b);}
AF1 AMaxF1(AF1 a,AF1 b){return max(a,b);}
AF1 ASatF1(AF1 x){return clamp(x,AF1_(0.0),AF1_(1.0));}

#define varAF2(x) float2 x
#define varAF3(x) float3 x
#define varAF4(x) float4 x
#define varAU2(x) uint2 x
#define varAU3(x) uint3 x
#define varAU4(x) uint4 x
#define initAF2(x,y) float2(x,y)
#define initAF3(x,y,z) float3(x,y,z)
#define initAF4(x,y,z,w) float4(x,y,z,w)
#define initAU2(x,y) uint2(x,y)
#define initAU3(x,y,z) uint3(x,y,z)
#define initAU4(x,y,z,w) uint4(x,y,z,w)

// Parameter markers: INOUT parameters are references into the caller.
#define INOUT thread
#define IN
#define OUT thread
)";

const char* const shader_functions_FSR_EASU = R"(
// FSR edge-adaptive upscaling
AF4 FsrEasuRF(AF2 p){return FSRGatherRed(p);}
AF4 FsrEasuGF(AF2 p){return FSRGatherGreen(p);}
AF4 FsrEasuBF(AF2 p){return FSRGatherBlue(p);}

AU4 con0;
AU4 con1;
AU4 con2;
AU4 con3;

// Input viewport, input size and output size, in pixels.
void FsrEasuCon(AF1 viewW,AF1 viewH,AF1 inW,AF1 inH,AF1 outW,AF1 outH)
{
// Output pixel to input position: scale, then the offset that puts the integer part on
// the upper-left texel of the 2x2 around the output pixel's centre.
con0=AU4(AU1_AF1(viewW*ARcpF1(outW)),AU1_AF1(viewH*ARcpF1(outH)),
AU1_AF1(AF1_(0.5)*viewW*ARcpF1(outW)-AF1_(0.5)),AU1_AF1(AF1_(0.5)*viewH*ARcpF1(outH)-AF1_(0.5)));
// Texel size, and the gather positions of the four quads around that texel, a quarter
// texel inside the quad's lower-right texel.
con1=AU4(AU1_AF1(ARcpF1(inW)),AU1_AF1(ARcpF1(inH)),AU1_AF1(AF1_(1.25)*ARcpF1(inW)),AU1_AF1(AF1_(0.25)*ARcpF1(inH)));
con2=AU4(AU1_AF1(AF1_(0.25)*ARcpF1(inW)),AU1_AF1(AF1_(1.25)*ARcpF1(inH)),
AU1_AF1(AF1_(2.25)*ARcpF1(inW)),AU1_AF1(AF1_(1.25)*ARcpF1(inH)));
con3=AU4(AU1_AF1(AF1_(1.25)*ARcpF1(inW)),AU1_AF1(AF1_(2.25)*ARcpF1(inH)),AU1_(0),AU1_(0));
}

// One tap: its offset from the output position turned into the edge frame and scaled by
// the kernel's lengths; the weight adds into the caller's sums.
void FsrEasuTapF(INOUT AF3 &aC,INOUT AF1 &aW,AF2 off,AF2 dir,AF2 len,AF1 lob,AF1 clp,AF3 c)
{
AF2 v=AF2(off.x*dir.x+off.y*dir.y,off.y*dir.x-off.x*dir.y)*len;
AF1 d2=min(v.x*v.x+v.y*v.y,clp);
AF1 wB=AF1_(2.0/5.0)*d2-AF1_(1.0);
AF1 wA=lob*d2-AF1_(1.0);
wB*=wB;
wA*=wA;
wB=AF1_(25.0/16.0)*wB-AF1_(25.0/16.0-1.0);
AF1 w=wB*wA;
aC+=c*w;
aW+=w;
}

// Direction and length from the luma cross around one texel (a above, b left, c centre,
// d right, e below), weighted by the texel's bilinear weight w.
void FsrEasuSetF(INOUT AF2 &dir,INOUT AF1 &len,AF1 w,AF1 lA,AF1 lB,AF1 lC,AF1 lD,AF1 lE)
{
AF1 dirX=lD-lB;
AF1 lenX=ASatF1(abs(dirX)*APrxLoRcpF1(max(max(abs(lD-lC),abs(lC-lB)),AF1_(1.0/32768.0))));
lenX*=lenX;
AF1 dirY=lE-lA;
AF1 lenY=ASatF1(abs(dirY)*APrxLoRcpF1(max(max(abs(lE-lC),abs(lC-lA)),AF1_(1.0/32768.0))));
lenY*=lenY;
dir+=AF2(dirX,dirY)*w;
len+=(lenX+lenY)*w;
}

// The upscaled colour of output pixel ip, from the taps
//     b c
//   e f g h
//   i j k l
//     n o
// f being the upper-left texel of the 2x2 around the position.
AF3 FsrEasuF(AU2 ip)
{
AF4 c0=AF4_AU4(con0);
AF4 c1=AF4_AU4(con1);
AF4 c2=AF4_AU4(con2);
AF4 c3=AF4_AU4(con3);
AF2 pp=AF2(ip)*c0.xy+c0.zw;
AF2 fp=floor(pp);
pp-=fp;
AF2 p0=fp*c1.xy+c1.zw;
AF2 p1=fp*c1.xy+c2.xy;
AF2 p2=fp*c1.xy+c2.zw;
AF2 p3=fp*c1.xy+c3.xy;
// Gathers in the order lower-left, lower-right, upper-right, upper-left.
AF4 fgcbR=FsrEasuRF(p0);
AF4 fgcbG=FsrEasuGF(p0);
AF4 fgcbB=FsrEasuBF(p0);
AF4 ijfeR=FsrEasuRF(p1);
AF4 ijfeG=FsrEasuGF(p1);
AF4 ijfeB=FsrEasuBF(p1);
AF4 klhgR=FsrEasuRF(p2);
AF4 klhgG=FsrEasuGF(p2);
AF4 klhgB=FsrEasuBF(p2);
AF4 nokjR=FsrEasuRF(p3);
AF4 nokjG=FsrEasuGF(p3);
AF4 nokjB=FsrEasuBF(p3);
// Luma: half blue, half red, and green.
AF4 fgcbL=fgcbB*AF4_(0.5)+(fgcbR*AF4_(0.5)+fgcbG);
AF4 ijfeL=ijfeB*AF4_(0.5)+(ijfeR*AF4_(0.5)+ijfeG);
AF4 klhgL=klhgB*AF4_(0.5)+(klhgR*AF4_(0.5)+klhgG);
AF4 nokjL=nokjB*AF4_(0.5)+(nokjR*AF4_(0.5)+nokjG);
AF1 bL=fgcbL.w;
AF1 cL=fgcbL.z;
AF1 fL=fgcbL.x;
AF1 gL=fgcbL.y;
AF1 eL=ijfeL.w;
AF1 iL=ijfeL.x;
AF1 jL=ijfeL.y;
AF1 hL=klhgL.z;
AF1 kL=klhgL.x;
AF1 lL=klhgL.y;
AF1 nL=nokjL.x;
AF1 oL=nokjL.y;
AF2 dir=AF2_(0.0);
AF1 len=AF1_(0.0);
FsrEasuSetF(dir,len,(AF1_(1.0)-pp.x)*(AF1_(1.0)-pp.y),bL,eL,fL,gL,jL);
FsrEasuSetF(dir,len,pp.x*(AF1_(1.0)-pp.y),cL,fL,gL,hL,kL);
FsrEasuSetF(dir,len,(AF1_(1.0)-pp.x)*pp.y,fL,iL,jL,kL,nL);
FsrEasuSetF(dir,len,pp.x*pp.y,gL,jL,kL,lL,oL);
// Unit direction; along x where there is none.
AF1 dirR=dir.x*dir.x+dir.y*dir.y;
AP1 zro=dirR<AF1_(1.0/32768.0)?AU1_(1):AU1_(0);
dirR=zro!=AU1_(0)?AF1_(1.0):APrxLoRsqF1(dirR);
dir.x=zro!=AU1_(0)?AF1_(1.0):dir.x;
dir*=AF2_(dirR);
// Kernel: narrower across an edge, wider along it, its negative lobe weaker on edges.
len=len*AF1_(0.5);
len*=len;
AF1 stretch=(dir.x*dir.x+dir.y*dir.y)*APrxLoRcpF1(max(abs(dir.x),abs(dir.y)));
AF2 len2=AF2(AF1_(1.0)+(stretch-AF1_(1.0))*len,AF1_(1.0)-AF1_(0.5)*len);
AF1 lob=AF1_(0.5)+AF1_((1.0/4.0-0.04)-0.5)*len;
AF1 clp=APrxLoRcpF1(lob);
AF3 aC=AF3_(0.0);
AF1 aW=AF1_(0.0);
FsrEasuTapF(aC,aW,AF2(0.0,-1.0)-pp,dir,len2,lob,clp,AF3(fgcbR.w,fgcbG.w,fgcbB.w));
FsrEasuTapF(aC,aW,AF2(1.0,-1.0)-pp,dir,len2,lob,clp,AF3(fgcbR.z,fgcbG.z,fgcbB.z));
FsrEasuTapF(aC,aW,AF2(-1.0,1.0)-pp,dir,len2,lob,clp,AF3(ijfeR.x,ijfeG.x,ijfeB.x));
FsrEasuTapF(aC,aW,AF2(0.0,1.0)-pp,dir,len2,lob,clp,AF3(ijfeR.y,ijfeG.y,ijfeB.y));
FsrEasuTapF(aC,aW,AF2(0.0,0.0)-pp,dir,len2,lob,clp,AF3(ijfeR.z,ijfeG.z,ijfeB.z));
FsrEasuTapF(aC,aW,AF2(-1.0,0.0)-pp,dir,len2,lob,clp,AF3(ijfeR.w,ijfeG.w,ijfeB.w));
FsrEasuTapF(aC,aW,AF2(1.0,1.0)-pp,dir,len2,lob,clp,AF3(klhgR.x,klhgG.x,klhgB.x));
FsrEasuTapF(aC,aW,AF2(2.0,1.0)-pp,dir,len2,lob,clp,AF3(klhgR.y,klhgG.y,klhgB.y));
FsrEasuTapF(aC,aW,AF2(2.0,0.0)-pp,dir,len2,lob,clp,AF3(klhgR.z,klhgG.z,klhgB.z));
FsrEasuTapF(aC,aW,AF2(1.0,0.0)-pp,dir,len2,lob,clp,AF3(klhgR.w,klhgG.w,klhgB.w));
FsrEasuTapF(aC,aW,AF2(1.0,2.0)-pp,dir,len2,lob,clp,AF3(nokjR.y,nokjG.y,nokjB.y));
FsrEasuTapF(aC,aW,AF2(0.0,2.0)-pp,dir,len2,lob,clp,AF3(nokjR.x,nokjG.x,nokjB.x));
// Normalised, and kept within the 2x2 f g j k.
AF3 f=AF3(fgcbR.x,fgcbG.x,fgcbB.x);
AF3 g=AF3(fgcbR.y,fgcbG.y,fgcbB.y);
AF3 j=AF3(ijfeR.y,ijfeG.y,ijfeB.y);
AF3 k=AF3(klhgR.x,klhgG.x,klhgB.x);
AF3 mn=min(AMin3F3(f,g,j),k);
AF3 mx=max(AMax3F3(f,g,j),k);
return min(mx,max(mn,aC*AF3_(ARcpF1(aW))));
}
)";

const char* const shader_functions_FSR_RCAS = R"(
// FSR contrast-adaptive sharpening
AF3 FsrRcasLoadF(ASU2 p){return FSRSample((AF2(p)+AF2_(0.5))*SIZEDEST.zw).rgb;}
#define AExp2F1(x) exp2(AF1_(x))

AU4 con;

// Sharpness in stops: 0 the strongest, each stop halves it.
void FsrRcasCon(AF1 sharpness)
{
con=AU4(AU1_AF1(AExp2F1(-sharpness)),AU1_(0),AU1_(0),AU1_(0));
}

#define FSR_RCAS_LIMIT (0.25-(1.0/16.0))

// The sharpened colour of pixel ip from the cross
//     b
//   d e f
//     h
// with a negative lobe on the four neighbours: the largest that keeps the result within
// 0 to 1, limited to FSR_RCAS_LIMIT and scaled by the sharpness.
AF3 FsrRcasF(AU2 ip)
{
ASU2 sp=ASU2(ip);
AF3 b=FsrRcasLoadF(sp+ASU2(0,-1));
AF3 d=FsrRcasLoadF(sp+ASU2(-1,0));
AF3 e=FsrRcasLoadF(sp);
AF3 f=FsrRcasLoadF(sp+ASU2(1,0));
AF3 h=FsrRcasLoadF(sp+ASU2(0,1));
// Noise measure of the luma cross: computed, not applied (no denoising).
AF1 bL=b.b*AF1_(0.5)+(b.r*AF1_(0.5)+b.g);
AF1 dL=d.b*AF1_(0.5)+(d.r*AF1_(0.5)+d.g);
AF1 eL=e.b*AF1_(0.5)+(e.r*AF1_(0.5)+e.g);
AF1 fL=f.b*AF1_(0.5)+(f.r*AF1_(0.5)+f.g);
AF1 hL=h.b*AF1_(0.5)+(h.r*AF1_(0.5)+h.g);
AF1 nz=AF1_(0.25)*(bL+dL+fL+hL)-eL;
AF1 nzRange=AMax3F1(AMax3F1(bL,dL,eL),fL,hL)-AMin3F1(AMin3F1(bL,dL,eL),fL,hL);
nz=ASatF1(abs(nz)*APrxMedRcpF1(max(nzRange,AF1_(1.0/65536.0))));
nz=AF1_(-0.5)*nz+AF1_(1.0);
// Ranges per channel; the limits at 0 and at 1 (-1/4 where all four neighbours are 0, or all 1).
AF3 mn4=min(AMin3F3(b,d,f),h);
AF3 mx4=max(AMax3F3(b,d,f),h);
AF3 mn5=min(mn4,e);
AF3 mx5=max(mx4,e);
AF3 hitMin=(mn5+AF3_(1.0/16777216.0))/(AF3_(4.0)*(mx4+AF3_(1.0/16777216.0)));
AF3 hitMax=(AF3_(1.0)-mx5+AF3_(1.0/16777216.0))/(AF3_(4.0)*(mn4-AF3_(1.0)-AF3_(1.0/16777216.0)));
AF3 lobeRGB=max(-hitMin,hitMax);
AF1 lobe=max(AF1_(-FSR_RCAS_LIMIT),min(AMax3F1(lobeRGB.r,lobeRGB.g,lobeRGB.b),AF1_(0.0)))*AF1_AU1(con.x);
AF1 rcpL=APrxMedRcpF1(AF1_(4.0)*lobe+AF1_(1.0));
return (lobe*b+lobe*d+lobe*h+lobe*f+e)*AF3_(rcpL);
}
)";

// ---------------------------------------------------------------------------------------
// GLSL without unsigned integers or bit casts.

const char* const shader_functions_FSR_header_glsl = R"(
// FSR portability header: types, constructors and helpers
#define AF1 float
#define AF2 vec2
#define AF3 vec3
#define AF4 vec4
#define AU1 int
#define AU2 ivec2
#define AU3 ivec3
#define AU4 ivec4
#define ASU1 int
#define ASU2 ivec2
#define ASU3 ivec3
#define ASU4 ivec4
#define AP1 bool

#define AF1_(a) float(a)
#define AF2_(a) vec2(a)
#define AF3_(a) vec3(a)
#define AF4_(a) vec4(a)
#define AU1_(a) int(a)
#define AU2_(a) ivec2(a)
#define AU3_(a) ivec3(a)
#define AU4_(a) ivec4(a)

AF1 ARcpF1(AF1 x){return AF1_(1.0)/x;}
AF1 AMax3F1(AF1 x,AF1 y,AF1 z){return max(x,max(y,z));}
AF2 AMax3F2(AF2 x,AF2 y,AF2 z){return max(x,max(y,z));}
AF3 AMax3F3(AF3 x,AF3 y,AF3 z){return max(x,max(y,z));}
AF4 AMax3F4(AF4 x,AF4 y,AF4 z){return max(x,max(y,z));}
AF1 AMin3F1(AF1 x,AF1 y,AF1 z){return min(x,min(y,z));}
AF2 AMin3F2(AF2 x,AF2 y,AF2 z){return min(x,min(y,z));}
AF3 AMin3F3(AF3 x,AF3 y,AF3 z){return min(x,min(y,z));}
AF4 AMin3F4(AF4 x,AF4 y,AF4 z){return min(x,min(y,z));}

// Square root, reciprocal and reciprocal square root, computed in full.
AF1 APrxLoSqrtF1(AF1 a){return sqrt(a);}
AF1 APrxLoRcpF1(AF1 a){return AF1_(1.0)/a;}
AF1 APrxMedRcpF1(AF1 a){return AF1_(1.0)/a;}
AF1 APrxLoRsqF1(AF1 a){return inversesqrt(a);}
AF1 AMinF1(AF1 a,AF1 b){return min(a,b);}
AF1 AMaxF1(AF1 a,AF1 b){return max(a,b);}
AF1 ASatF1(AF1 x){return clamp(x,AF1_(0.0),AF1_(1.0));}

#define varAF2(x) vec2 x
#define varAF3(x) vec3 x
#define varAF4(x) vec4 x
#define varAU2(x) ivec2 x
#define varAU3(x) ivec3 x
#define varAU4(x) ivec4 x
#define initAF2(x,y) vec2(x,y)
#define initAF3(x,y,z) vec3(x,y,z)
#define initAF4(x,y,z,w) vec4(x,y,z,w)
#define initAU2(x,y) ivec2(x,y)
#define initAU3(x,y,z) ivec3(x,y,z)
#define initAU4(x,y,z,w) ivec4(x,y,z,w)

// Parameter markers: INOUT parameters are copied back into the caller's variables.
#define INOUT inout
#define IN in
#define OUT out
)";

const char* const shader_functions_FSR_EASU_glsl = R"(
// FSR edge-adaptive upscaling
AF4 FsrEasuRF(AF2 p){return FSRGatherRed(p);}
AF4 FsrEasuGF(AF2 p){return FSRGatherGreen(p);}
AF4 FsrEasuBF(AF2 p){return FSRGatherBlue(p);}

AF4 con0;
AF4 con1;
AF4 con2;
AF4 con3;

// Input viewport, input size and output size, in pixels.
void FsrEasuCon(AF1 viewW,AF1 viewH,AF1 inW,AF1 inH,AF1 outW,AF1 outH)
{
// Output pixel to input position: scale, then the offset that puts the integer part on
// the upper-left texel of the 2x2 around the output pixel's centre.
con0=AF4(viewW*ARcpF1(outW),viewH*ARcpF1(outH),AF1_(0.5)*viewW*ARcpF1(outW)-AF1_(0.5),
AF1_(0.5)*viewH*ARcpF1(outH)-AF1_(0.5));
// Texel size, and the gather positions of the four quads around that texel, a quarter
// texel inside the quad's lower-right texel.
con1=AF4(ARcpF1(inW),ARcpF1(inH),AF1_(1.25)*ARcpF1(inW),AF1_(0.25)*ARcpF1(inH));
con2=AF4(AF1_(0.25)*ARcpF1(inW),AF1_(1.25)*ARcpF1(inH),AF1_(2.25)*ARcpF1(inW),AF1_(1.25)*ARcpF1(inH));
con3=AF4(AF1_(1.25)*ARcpF1(inW),AF1_(2.25)*ARcpF1(inH),AF1_(0.0),AF1_(0.0));
}

// One tap: its offset from the output position turned into the edge frame and scaled by
// the kernel's lengths; the weight adds into the caller's sums.
void FsrEasuTapF(INOUT AF3 aC,INOUT AF1 aW,AF2 off,AF2 dir,AF2 len,AF1 lob,AF1 clp,AF3 c)
{
AF2 v=AF2(off.x*dir.x+off.y*dir.y,off.y*dir.x-off.x*dir.y)*len;
AF1 d2=min(v.x*v.x+v.y*v.y,clp);
AF1 wB=AF1_(2.0/5.0)*d2-AF1_(1.0);
AF1 wA=lob*d2-AF1_(1.0);
wB*=wB;
wA*=wA;
wB=AF1_(25.0/16.0)*wB-AF1_(25.0/16.0-1.0);
AF1 w=wB*wA;
aC+=c*w;
aW+=w;
}

// Direction and length from the luma cross around one texel (a above, b left, c centre,
// d right, e below), weighted by the texel's bilinear weight w.
void FsrEasuSetF(INOUT AF2 dir,INOUT AF1 len,AF1 w,AF1 lA,AF1 lB,AF1 lC,AF1 lD,AF1 lE)
{
AF1 dirX=lD-lB;
AF1 lenX=ASatF1(abs(dirX)*ARcpF1(max(max(abs(lD-lC),abs(lC-lB)),AF1_(1.0/32768.0))));
lenX*=lenX;
AF1 dirY=lE-lA;
AF1 lenY=ASatF1(abs(dirY)*ARcpF1(max(max(abs(lE-lC),abs(lC-lA)),AF1_(1.0/32768.0))));
lenY*=lenY;
dir+=AF2(dirX,dirY)*w;
len+=(lenX+lenY)*w;
}

// The upscaled colour of output pixel ip, from the taps
//     b c
//   e f g h
//   i j k l
//     n o
// f being the upper-left texel of the 2x2 around the position.
AF3 FsrEasuF(AU2 ip)
{
AF2 pp=AF2(ip)*con0.xy+con0.zw;
AF2 fp=floor(pp);
pp-=fp;
AF2 p0=fp*con1.xy+con1.zw;
AF2 p1=fp*con1.xy+con2.xy;
AF2 p2=fp*con1.xy+con2.zw;
AF2 p3=fp*con1.xy+con3.xy;
// Gathers in the order lower-left, lower-right, upper-right, upper-left.
AF4 fgcbR=FsrEasuRF(p0);
AF4 fgcbG=FsrEasuGF(p0);
AF4 fgcbB=FsrEasuBF(p0);
AF4 ijfeR=FsrEasuRF(p1);
AF4 ijfeG=FsrEasuGF(p1);
AF4 ijfeB=FsrEasuBF(p1);
AF4 klhgR=FsrEasuRF(p2);
AF4 klhgG=FsrEasuGF(p2);
AF4 klhgB=FsrEasuBF(p2);
AF4 nokjR=FsrEasuRF(p3);
AF4 nokjG=FsrEasuGF(p3);
AF4 nokjB=FsrEasuBF(p3);
// Luma: half blue, half red, and green.
AF4 fgcbL=fgcbB*AF4_(0.5)+(fgcbR*AF4_(0.5)+fgcbG);
AF4 ijfeL=ijfeB*AF4_(0.5)+(ijfeR*AF4_(0.5)+ijfeG);
AF4 klhgL=klhgB*AF4_(0.5)+(klhgR*AF4_(0.5)+klhgG);
AF4 nokjL=nokjB*AF4_(0.5)+(nokjR*AF4_(0.5)+nokjG);
AF1 bL=fgcbL.w;
AF1 cL=fgcbL.z;
AF1 fL=fgcbL.x;
AF1 gL=fgcbL.y;
AF1 eL=ijfeL.w;
AF1 iL=ijfeL.x;
AF1 jL=ijfeL.y;
AF1 hL=klhgL.z;
AF1 kL=klhgL.x;
AF1 lL=klhgL.y;
AF1 nL=nokjL.x;
AF1 oL=nokjL.y;
AF2 dir=AF2_(0.0);
AF1 len=AF1_(0.0);
FsrEasuSetF(dir,len,(AF1_(1.0)-pp.x)*(AF1_(1.0)-pp.y),bL,eL,fL,gL,jL);
FsrEasuSetF(dir,len,pp.x*(AF1_(1.0)-pp.y),cL,fL,gL,hL,kL);
FsrEasuSetF(dir,len,(AF1_(1.0)-pp.x)*pp.y,fL,iL,jL,kL,nL);
FsrEasuSetF(dir,len,pp.x*pp.y,gL,jL,kL,lL,oL);
// Unit direction; along x where there is none.
AF1 dirR=dir.x*dir.x+dir.y*dir.y;
AP1 zro=dirR<AF1_(1.0/32768.0);
dirR=zro?AF1_(1.0):APrxLoRsqF1(dirR);
dir.x=zro?AF1_(1.0):dir.x;
dir*=AF2_(dirR);
// Kernel: narrower across an edge, wider along it, its negative lobe weaker on edges.
len=len*AF1_(0.5);
len*=len;
AF1 stretch=(dir.x*dir.x+dir.y*dir.y)*ARcpF1(max(abs(dir.x),abs(dir.y)));
AF2 len2=AF2(AF1_(1.0)+(stretch-AF1_(1.0))*len,AF1_(1.0)-AF1_(0.5)*len);
AF1 lob=AF1_(0.5)+AF1_((1.0/4.0-0.04)-0.5)*len;
AF1 clp=ARcpF1(lob);
AF3 aC=AF3_(0.0);
AF1 aW=AF1_(0.0);
FsrEasuTapF(aC,aW,AF2(0.0,-1.0)-pp,dir,len2,lob,clp,AF3(fgcbR.w,fgcbG.w,fgcbB.w));
FsrEasuTapF(aC,aW,AF2(1.0,-1.0)-pp,dir,len2,lob,clp,AF3(fgcbR.z,fgcbG.z,fgcbB.z));
FsrEasuTapF(aC,aW,AF2(-1.0,1.0)-pp,dir,len2,lob,clp,AF3(ijfeR.x,ijfeG.x,ijfeB.x));
FsrEasuTapF(aC,aW,AF2(0.0,1.0)-pp,dir,len2,lob,clp,AF3(ijfeR.y,ijfeG.y,ijfeB.y));
FsrEasuTapF(aC,aW,AF2(0.0,0.0)-pp,dir,len2,lob,clp,AF3(ijfeR.z,ijfeG.z,ijfeB.z));
FsrEasuTapF(aC,aW,AF2(-1.0,0.0)-pp,dir,len2,lob,clp,AF3(ijfeR.w,ijfeG.w,ijfeB.w));
FsrEasuTapF(aC,aW,AF2(1.0,1.0)-pp,dir,len2,lob,clp,AF3(klhgR.x,klhgG.x,klhgB.x));
FsrEasuTapF(aC,aW,AF2(2.0,1.0)-pp,dir,len2,lob,clp,AF3(klhgR.y,klhgG.y,klhgB.y));
FsrEasuTapF(aC,aW,AF2(2.0,0.0)-pp,dir,len2,lob,clp,AF3(klhgR.z,klhgG.z,klhgB.z));
FsrEasuTapF(aC,aW,AF2(1.0,0.0)-pp,dir,len2,lob,clp,AF3(klhgR.w,klhgG.w,klhgB.w));
FsrEasuTapF(aC,aW,AF2(1.0,2.0)-pp,dir,len2,lob,clp,AF3(nokjR.y,nokjG.y,nokjB.y));
FsrEasuTapF(aC,aW,AF2(0.0,2.0)-pp,dir,len2,lob,clp,AF3(nokjR.x,nokjG.x,nokjB.x));
// Normalised, and kept within the 2x2 f g j k.
AF3 f=AF3(fgcbR.x,fgcbG.x,fgcbB.x);
AF3 g=AF3(fgcbR.y,fgcbG.y,fgcbB.y);
AF3 j=AF3(ijfeR.y,ijfeG.y,ijfeB.y);
AF3 k=AF3(klhgR.x,klhgG.x,klhgB.x);
AF3 mn=min(AMin3F3(f,g,j),k);
AF3 mx=max(AMax3F3(f,g,j),k);
return min(mx,max(mn,aC*AF3_(ARcpF1(aW))));
}
)";

const char* const shader_functions_FSR_RCAS_glsl = R"(
// FSR contrast-adaptive sharpening
AF3 FsrRcasLoadF(ASU2 p){return FSRSample((AF2(p)+AF2_(0.5))*SIZEDEST.zw).rgb;}
#define AExp2F1(x) exp2(AF1_(x))

AF4 con;

// Sharpness in stops: 0 the strongest, each stop halves it.
void FsrRcasCon(AF1 sharpness)
{
con=AF4(AExp2F1(-sharpness),AF1_(0.0),AF1_(0.0),AF1_(0.0));
}

#define FSR_RCAS_LIMIT (0.25-(1.0/16.0))

// The sharpened colour of pixel ip from the cross
//     b
//   d e f
//     h
// with a negative lobe on the four neighbours: the largest that keeps the result within
// 0 to 1, limited to FSR_RCAS_LIMIT and scaled by the sharpness.
AF3 FsrRcasF(AU2 ip)
{
ASU2 sp=ASU2(ip);
AF3 b=FsrRcasLoadF(sp+ASU2(0,-1));
AF3 d=FsrRcasLoadF(sp+ASU2(-1,0));
AF3 e=FsrRcasLoadF(sp);
AF3 f=FsrRcasLoadF(sp+ASU2(1,0));
AF3 h=FsrRcasLoadF(sp+ASU2(0,1));
// Noise measure of the luma cross: computed, not applied (no denoising).
AF1 bL=b.b*AF1_(0.5)+(b.r*AF1_(0.5)+b.g);
AF1 dL=d.b*AF1_(0.5)+(d.r*AF1_(0.5)+d.g);
AF1 eL=e.b*AF1_(0.5)+(e.r*AF1_(0.5)+e.g);
AF1 fL=f.b*AF1_(0.5)+(f.r*AF1_(0.5)+f.g);
AF1 hL=h.b*AF1_(0.5)+(h.r*AF1_(0.5)+h.g);
AF1 nz=AF1_(0.25)*(bL+dL+fL+hL)-eL;
AF1 nzRange=AMax3F1(AMax3F1(bL,dL,eL),fL,hL)-AMin3F1(AMin3F1(bL,dL,eL),fL,hL);
nz=ASatF1(abs(nz)*APrxMedRcpF1(max(nzRange,AF1_(1.0/65536.0))));
nz=AF1_(-0.5)*nz+AF1_(1.0);
// Ranges per channel; the limits at 0 and at 1 (-1/4 where all four neighbours are 0, or all 1).
AF3 mn4=min(AMin3F3(b,d,f),h);
AF3 mx4=max(AMax3F3(b,d,f),h);
AF3 mn5=min(mn4,e);
AF3 mx5=max(mx4,e);
AF3 hitMin=(mn5+AF3_(1.0/16777216.0))/(AF3_(4.0)*(mx4+AF3_(1.0/16777216.0)));
AF3 hitMax=(AF3_(1.0)-mx5+AF3_(1.0/16777216.0))/(AF3_(4.0)*(mn4-AF3_(1.0)-AF3_(1.0/16777216.0)));
AF3 lobeRGB=max(-hitMin,hitMax);
AF1 lobe=max(AF1_(-FSR_RCAS_LIMIT),min(AMax3F1(lobeRGB.r,lobeRGB.g,lobeRGB.b),AF1_(0.0)))*con.x;
AF1 rcpL=ARcpF1(AF1_(4.0)*lobe+AF1_(1.0));
return (lobe*b+lobe*d+lobe*h+lobe*f+e)*AF3_(rcpL);
}
)";

// ---------------------------------------------------------------------------------------

void SpliceLines(CList<Code>* list, const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p) {
    const char* end = p;
    while (*end && *end != '\n') ++end;
    const size_t n = static_cast<size_t>(end - p);
    if (n >= sizeof(Code::text)) return;  // a line the list cannot hold ends the splice
    if (n) {
      Code c;
      memcpy(c.text, p, n);
      c.text[n] = 0;
      list->Add(c);
    }
    p = *end ? end + 1 : end;
  }
}

void SpliceFsrTexts(CList<Code>* list, int fsr_mode, int glsl) {
  if (fsr_mode != 1 && fsr_mode != 2) return;
  SpliceLines(list, glsl ? shader_functions_FSR_header_glsl : shader_functions_FSR_header);
  if (fsr_mode == 1) SpliceLines(list, glsl ? shader_functions_FSR_EASU_glsl : shader_functions_FSR_EASU);
  else SpliceLines(list, glsl ? shader_functions_FSR_RCAS_glsl : shader_functions_FSR_RCAS);
}
