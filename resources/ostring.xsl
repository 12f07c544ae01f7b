<?xml version="1.0" encoding="UTF-8"?>
<!--
  Cadena original of a CFDI 3.2 document, with every complement the tax authority's CFDI 3.2 chain
  covers; and of the earlier CFD 2.0, CFD 2.2 and CFDI 3.0 documents, whose seals are still checked,
  each with the values and the complements of its own published chain.

  The sealer writes "|" + the output of this stylesheet + "||". The tax authority's cadena is
  "||v1|v2|...|vn||", so the output here is every value preceded by one "|" and nothing more:
  "|v1|v2|...|vn". A document whose root is neither cfdi:Comprobante nor cfd:Comprobante gives an
  empty output, which the sealer turns into "|||", what the authority's chain gives for such a
  document too. The
  stylesheet gives the same output whether it starts at the document or at its root element.

  Each element's template writes its values in the authority's order, in one of two forms:
  - required:  <xsl:value-of select="concat('|', normalize-space(X))"/>
               always written, empty when X is missing;
  - optional:  <xsl:apply-templates select="X" mode="each"/>
               written for each node X selects, so only when present, even when it is empty.
  A value is the node's string value with its whitespace collapsed (normalize-space): leading and
  trailing blanks dropped, every inner run of blanks, tabs and line breaks made one blank. When a
  required X names several nodes, the first in document order gives the value.

  Nothing else reaches the output: an element without a template here (the stamp, an addenda, a
  complement the chain does not know) writes nothing, nor does the text or the whitespace between
  or inside elements.

  Several complements share the layout of an element of the document or of another complement
  (customs data, transferred taxes, addresses); those share one template.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:cfdi="http://www.sat.gob.mx/cfd/3"
    xmlns:cfd="http://www.sat.gob.mx/cfd/2"
    xmlns:aieps="http://www.sat.gob.mx/acreditamiento"
    xmlns:aerolineas="http://www.sat.gob.mx/aerolineas"
    xmlns:obrasarte="http://www.sat.gob.mx/arteantiguedades"
    xmlns:destruccion="http://www.sat.gob.mx/certificadodestruccion"
    xmlns:cce="http://www.sat.gob.mx/ComercioExterior"
    xmlns:cce11="http://www.sat.gob.mx/ComercioExterior11"
    xmlns:consumo="http://www.sat.gob.mx/consumodecombustibles"
    xmlns:detallista="http://www.sat.gob.mx/detallista"
    xmlns:divisas="http://www.sat.gob.mx/divisas"
    xmlns:donat="http://www.sat.gob.mx/donat"
    xmlns:ecb="http://www.sat.gob.mx/ecb"
    xmlns:ecc="http://www.sat.gob.mx/ecc"
    xmlns:ecc11="http://www.sat.gob.mx/EstadoDeCuentaCombustible"
    xmlns:iedu="http://www.sat.gob.mx/iedu"
    xmlns:implocal="http://www.sat.gob.mx/implocal"
    xmlns:ine="http://www.sat.gob.mx/ine"
    xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales"
    xmlns:nomina="http://www.sat.gob.mx/nomina"
    xmlns:nomina12="http://www.sat.gob.mx/nomina12"
    xmlns:notarios="http://www.sat.gob.mx/notariospublicos"
    xmlns:pagoenespecie="http://www.sat.gob.mx/pagoenespecie"
    xmlns:pfic="http://www.sat.gob.mx/pfic"
    xmlns:psgecfd="http://www.sat.gob.mx/psgecfd"
    xmlns:psgcfdsp="http://www.sat.gob.mx/psgcfdsp"
    xmlns:registrofiscal="http://www.sat.gob.mx/registrofiscal"
    xmlns:decreto="http://www.sat.gob.mx/renovacionysustitucionvehiculos"
    xmlns:servicioparcial="http://www.sat.gob.mx/servicioparcialconstruccion"
    xmlns:spei="http://www.sat.gob.mx/spei"
    xmlns:terceros="http://www.sat.gob.mx/terceros"
    xmlns:tpe="http://www.sat.gob.mx/TuristaPasajeroExtranjero"
    xmlns:vales="http://www.sat.gob.mx/valesdedespensa"
    xmlns:vehiculousado="http://www.sat.gob.mx/vehiculousado"
    xmlns:ventavehiculos="http://www.sat.gob.mx/ventavehiculos">

  <xsl:output method="text" encoding="UTF-8" indent="no"/>

  <!-- ===== Entry, the optional-value writer, silence for everything else ===== -->

  <xsl:template match="/">
    <xsl:apply-templates select="cfdi:Comprobante | cfd:Comprobante"/>
  </xsl:template>

  <!-- The published chain the document follows: CFD 2.0 and 2.2 (namespace cfd/2), CFDI 3.0 and
       3.2 (namespace cfd/3, where any version other than 3.0 follows 3.2). -->
  <xsl:variable name="chain">
    <xsl:choose>
      <xsl:when test="/cfd:Comprobante[@version = '2.0']">2.0</xsl:when>
      <xsl:when test="/cfd:Comprobante">2.2</xsl:when>
      <xsl:when test="/cfdi:Comprobante[@version = '3.0']">3.0</xsl:when>
      <xsl:otherwise>3.2</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <!-- 2.0 and 3.0 share the earlier rules: the issuer's name and a customs office required, the
       unit optional, the first versions of the donee and third-party complements. -->
  <xsl:variable name="earlier" select="$chain = '2.0' or $chain = '3.0'"/>

  <!-- The complements each earlier chain knows, by namespace; the 3.2 chain knows every complement
       below except the CFD-only psgcfdsp. -->
  <xsl:variable name="complements">
    <xsl:text> http://www.sat.gob.mx/ecc http://www.sat.gob.mx/donat http://www.sat.gob.mx/divisas</xsl:text>
    <xsl:text> http://www.sat.gob.mx/ecb http://www.sat.gob.mx/detallista http://www.sat.gob.mx/implocal</xsl:text>
    <xsl:text> http://www.sat.gob.mx/terceros http://www.sat.gob.mx/iedu </xsl:text>
    <xsl:if test="$chain = '2.0' or $chain = '2.2'">
      <xsl:text>http://www.sat.gob.mx/psgecfd http://www.sat.gob.mx/psgcfdsp </xsl:text>
    </xsl:if>
    <xsl:if test="$chain = '2.2'">
      <xsl:text>http://www.sat.gob.mx/ventavehiculos http://www.sat.gob.mx/pfic </xsl:text>
      <xsl:text>http://www.sat.gob.mx/TuristaPasajeroExtranjero http://www.sat.gob.mx/leyendasFiscales </xsl:text>
    </xsl:if>
  </xsl:variable>

  <!-- A complement of the document or of a concept, when the document's chain knows it. -->
  <xsl:template match="*" mode="complement">
    <xsl:choose>
      <xsl:when test="$chain = '3.2'">
        <xsl:if test="not(self::psgcfdsp:*)">
          <xsl:apply-templates select="."/>
        </xsl:if>
      </xsl:when>
      <xsl:when test="contains($complements, concat(' ', namespace-uri(), ' '))">
        <xsl:apply-templates select="."/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="@*|*" mode="each">
    <xsl:value-of select="concat('|', normalize-space(.))"/>
  </xsl:template>

  <xsl:template match="*"/>

  <!-- ===== The document ===== -->

  <xsl:template match="cfdi:Comprobante">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@fecha))"/>
    <xsl:value-of select="concat('|', normalize-space(@tipoDeComprobante))"/>
    <xsl:value-of select="concat('|', normalize-space(@formaDePago))"/>
    <xsl:apply-templates select="@condicionesDePago" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@subTotal))"/>
    <xsl:apply-templates select="@descuento" mode="each"/>
    <xsl:apply-templates select="@TipoCambio" mode="each"/>
    <xsl:apply-templates select="@Moneda" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@total))"/>
    <xsl:value-of select="concat('|', normalize-space(@metodoDePago))"/>
    <xsl:value-of select="concat('|', normalize-space(@LugarExpedicion))"/>
    <xsl:apply-templates select="@NumCtaPago" mode="each"/>
    <xsl:apply-templates select="@FolioFiscalOrig" mode="each"/>
    <xsl:apply-templates select="@SerieFolioFiscalOrig" mode="each"/>
    <xsl:apply-templates select="@FechaFolioFiscalOrig" mode="each"/>
    <xsl:apply-templates select="@MontoFolioFiscalOrig" mode="each"/>
    <xsl:call-template name="parts"/>
  </xsl:template>

  <!-- CFDI 3.0: the values of 3.2 up to the total, without the payment method and what follows. -->
  <xsl:template match="cfdi:Comprobante[@version = '3.0']">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@fecha))"/>
    <xsl:value-of select="concat('|', normalize-space(@tipoDeComprobante))"/>
    <xsl:value-of select="concat('|', normalize-space(@formaDePago))"/>
    <xsl:apply-templates select="@condicionesDePago" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@subTotal))"/>
    <xsl:apply-templates select="@descuento" mode="each"/>
    <xsl:apply-templates select="@TipoCambio" mode="each"/>
    <xsl:apply-templates select="@Moneda" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@total))"/>
    <xsl:call-template name="parts"/>
  </xsl:template>

  <!-- CFD 2.0 and 2.2: serie, folio and the folio approval; 2.2 adds the values 3.2 has, in an order
       of its own. -->
  <xsl:template match="cfd:Comprobante">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:apply-templates select="@serie" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@folio))"/>
    <xsl:value-of select="concat('|', normalize-space(@fecha))"/>
    <xsl:value-of select="concat('|', normalize-space(@noAprobacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@anoAprobacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@tipoDeComprobante))"/>
    <xsl:value-of select="concat('|', normalize-space(@formaDePago))"/>
    <xsl:apply-templates select="@condicionesDePago" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@subTotal))"/>
    <xsl:apply-templates select="@descuento" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@total))"/>
    <xsl:if test="$chain = '2.2'">
      <xsl:value-of select="concat('|', normalize-space(@metodoDePago))"/>
      <xsl:value-of select="concat('|', normalize-space(@LugarExpedicion))"/>
      <xsl:apply-templates select="@NumCtaPago" mode="each"/>
      <xsl:apply-templates select="@TipoCambio" mode="each"/>
      <xsl:apply-templates select="@Moneda" mode="each"/>
      <xsl:apply-templates select="@FolioFiscalOrig" mode="each"/>
      <xsl:apply-templates select="@SerieFolioFiscalOrig" mode="each"/>
      <xsl:apply-templates select="@FechaFolioFiscalOrig" mode="each"/>
      <xsl:apply-templates select="@MontoFolioFiscalOrig" mode="each"/>
    </xsl:if>
    <xsl:call-template name="parts"/>
  </xsl:template>

  <!-- The parts of a document of any version, in the chain's order. -->
  <xsl:template name="parts">
    <xsl:apply-templates select="cfdi:Emisor | cfd:Emisor"/>
    <xsl:apply-templates select="cfdi:Receptor | cfd:Receptor"/>
    <xsl:apply-templates select="cfdi:Conceptos/cfdi:Concepto | cfd:Conceptos/cfd:Concepto"/>
    <xsl:apply-templates select="cfdi:Impuestos | cfd:Impuestos"/>
    <!-- every complement in document order; ComplementoConcepto does the same for a concept -->
    <xsl:apply-templates select="cfdi:Complemento/* | cfd:Complemento/*" mode="complement"/>
  </xsl:template>

  <xsl:template match="cfdi:Emisor | cfd:Emisor">
    <xsl:value-of select="concat('|', normalize-space(@rfc))"/>
    <xsl:choose>
      <xsl:when test="$earlier">
        <xsl:value-of select="concat('|', normalize-space(@nombre))"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:apply-templates select="@nombre" mode="each"/>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:apply-templates select="cfdi:DomicilioFiscal | cfd:DomicilioFiscal"/>
    <xsl:apply-templates select="(cfdi:ExpedidoEn | cfd:ExpedidoEn)[1]"/>
    <xsl:if test="not($earlier)">
      <xsl:for-each select="cfdi:RegimenFiscal | cfd:RegimenFiscal">
        <xsl:value-of select="concat('|', normalize-space(@Regimen))"/>
      </xsl:for-each>
    </xsl:if>
  </xsl:template>

  <!-- The receiver's address: a CFD writes its country even when the address is absent. -->
  <xsl:template match="cfdi:Receptor | cfd:Receptor">
    <xsl:value-of select="concat('|', normalize-space(@rfc))"/>
    <xsl:apply-templates select="@nombre" mode="each"/>
    <xsl:apply-templates select="(cfdi:Domicilio | cfd:Domicilio)[1]"/>
    <xsl:if test="self::cfd:Receptor and not(cfd:Domicilio)">
      <xsl:text>|</xsl:text>
    </xsl:if>
  </xsl:template>

  <!-- A fiscal address: street, municipality, state, country and postal code required. The same
       layout gives the third party's fiscal data. -->
  <xsl:template match="cfdi:DomicilioFiscal | cfd:DomicilioFiscal | terceros:InformacionFiscalTercero">
    <xsl:value-of select="concat('|', normalize-space(@calle))"/>
    <xsl:apply-templates select="@noExterior" mode="each"/>
    <xsl:apply-templates select="@noInterior" mode="each"/>
    <xsl:apply-templates select="@colonia" mode="each"/>
    <xsl:apply-templates select="@localidad" mode="each"/>
    <xsl:apply-templates select="@referencia" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@municipio))"/>
    <xsl:value-of select="concat('|', normalize-space(@estado))"/>
    <xsl:value-of select="concat('|', normalize-space(@pais))"/>
    <xsl:value-of select="concat('|', normalize-space(@codigoPostal))"/>
  </xsl:template>

  <!-- ExpedidoEn and the receiver's address: only the country is required. Only the first is
       part of the chain. -->
  <xsl:template match="cfdi:ExpedidoEn | cfdi:Domicilio | cfd:ExpedidoEn | cfd:Domicilio">
    <xsl:apply-templates select="@calle" mode="each"/>
    <xsl:apply-templates select="@noExterior" mode="each"/>
    <xsl:apply-templates select="@noInterior" mode="each"/>
    <xsl:apply-templates select="@colonia" mode="each"/>
    <xsl:apply-templates select="@localidad" mode="each"/>
    <xsl:apply-templates select="@referencia" mode="each"/>
    <xsl:apply-templates select="@municipio" mode="each"/>
    <xsl:apply-templates select="@estado" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@pais))"/>
    <xsl:apply-templates select="@codigoPostal" mode="each"/>
  </xsl:template>

  <xsl:template match="cfdi:Concepto | cfd:Concepto">
    <xsl:value-of select="concat('|', normalize-space(@cantidad))"/>
    <xsl:choose>
      <xsl:when test="$earlier">
        <xsl:apply-templates select="@unidad" mode="each"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="concat('|', normalize-space(@unidad))"/>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:apply-templates select="@noIdentificacion" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@descripcion))"/>
    <xsl:value-of select="concat('|', normalize-space(@valorUnitario))"/>
    <xsl:value-of select="concat('|', normalize-space(@importe))"/>
    <!-- customs data at any depth: the concept's own and those of its parts (a part's own values
         are not in the chain) -->
    <xsl:apply-templates select=".//cfdi:InformacionAduanera | .//cfd:InformacionAduanera"/>
    <xsl:apply-templates select="cfdi:CuentaPredial | cfd:CuentaPredial"/>
    <xsl:apply-templates select="cfdi:ComplementoConcepto/* | cfd:ComplementoConcepto/*" mode="complement"/>
  </xsl:template>

  <!-- Customs data of a concept, of a third party's concept, of a sold or a used vehicle; the
       earlier chains require the customs office of a concept and of a third party. -->
  <xsl:template match="cfdi:InformacionAduanera | cfd:InformacionAduanera | terceros:InformacionAduanera |
                       ventavehiculos:InformacionAduanera | vehiculousado:InformacionAduanera">
    <xsl:value-of select="concat('|', normalize-space(@numero))"/>
    <xsl:value-of select="concat('|', normalize-space(@fecha))"/>
    <xsl:choose>
      <xsl:when test="$earlier and not(self::ventavehiculos:*)">
        <xsl:value-of select="concat('|', normalize-space(@aduana))"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:apply-templates select="@aduana" mode="each"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="cfdi:CuentaPredial | cfd:CuentaPredial | terceros:CuentaPredial">
    <xsl:value-of select="concat('|', normalize-space(@numero))"/>
  </xsl:template>

  <!-- Taxes: each retention, their total, each transfer, their total. -->
  <xsl:template match="cfdi:Impuestos | cfd:Impuestos">
    <xsl:apply-templates select="cfdi:Retenciones/cfdi:Retencion | cfd:Retenciones/cfd:Retencion"/>
    <xsl:apply-templates select="@totalImpuestosRetenidos" mode="each"/>
    <xsl:apply-templates select="cfdi:Traslados/cfdi:Traslado | cfd:Traslados/cfd:Traslado"/>
    <xsl:apply-templates select="@totalImpuestosTrasladados" mode="each"/>
  </xsl:template>

  <xsl:template match="cfdi:Retencion | cfd:Retencion | terceros:Retencion">
    <xsl:value-of select="concat('|', normalize-space(@impuesto))"/>
    <xsl:value-of select="concat('|', normalize-space(@importe))"/>
  </xsl:template>

  <!-- A transferred tax; fuel statements and fuel consumption list theirs the same way. -->
  <xsl:template match="cfdi:Traslado | cfd:Traslado | terceros:Traslado | ecc:Traslado | consumo:Determinado">
    <xsl:value-of select="concat('|', normalize-space(@impuesto))"/>
    <xsl:value-of select="concat('|', normalize-space(@tasa))"/>
    <xsl:value-of select="concat('|', normalize-space(@importe))"/>
  </xsl:template>

  <!-- ===== Complements of a concept ===== -->

  <!-- On behalf of third parties: the third party, its fiscal data, its customs data, property
       account and taxes at any depth. -->
  <xsl:template match="terceros:PorCuentadeTerceros">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@rfc))"/>
    <xsl:choose>
      <!-- the earlier chains' first version: the name required, only the own fiscal data, the
           property account at any depth, no taxes -->
      <xsl:when test="$earlier">
        <xsl:value-of select="concat('|', normalize-space(@nombre))"/>
        <xsl:apply-templates select="terceros:InformacionFiscalTercero"/>
        <xsl:apply-templates select=".//terceros:InformacionAduanera"/>
        <xsl:apply-templates select=".//terceros:CuentaPredial"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:apply-templates select="@nombre" mode="each"/>
        <xsl:apply-templates select=".//terceros:InformacionFiscalTercero"/>
        <xsl:apply-templates select=".//terceros:InformacionAduanera"/>
        <xsl:apply-templates select="terceros:CuentaPredial"/>
        <xsl:apply-templates select=".//terceros:Retenciones/terceros:Retencion"/>
        <xsl:apply-templates select=".//terceros:Traslados/terceros:Traslado"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- School fees. -->
  <xsl:template match="iedu:instEducativas">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@nombreAlumno))"/>
    <xsl:value-of select="concat('|', normalize-space(@CURP))"/>
    <xsl:value-of select="concat('|', normalize-space(@nivelEducativo))"/>
    <xsl:value-of select="concat('|', normalize-space(@autRVOE))"/>
    <xsl:apply-templates select="@rfcPago" mode="each"/>
  </xsl:template>

  <!-- Sale of new vehicles: the vehicle identification number only from version 1.1, which the
       CFD 2.2 chain does not know. -->
  <xsl:template match="ventavehiculos:VentaVehiculos">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@ClaveVehicular))"/>
    <xsl:if test="@version = '1.1' and $chain = '3.2'">
      <xsl:value-of select="concat('|', normalize-space(@Niv))"/>
    </xsl:if>
    <xsl:apply-templates select=".//ventavehiculos:InformacionAduanera"/>
  </xsl:template>

  <!-- IEPS credit on fuel. -->
  <xsl:template match="aieps:acreditamientoIEPS">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@TAR))"/>
  </xsl:template>

  <!-- ===== Complements of the document ===== -->

  <!-- Local taxes: version and both totals, then each retention and each transfer. -->
  <xsl:template match="implocal:ImpuestosLocales">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@TotaldeRetenciones))"/>
    <xsl:value-of select="concat('|', normalize-space(@TotaldeTraslados))"/>
    <xsl:for-each select="implocal:RetencionesLocales">
      <xsl:value-of select="concat('|', normalize-space(@ImpLocRetenido))"/>
      <xsl:value-of select="concat('|', normalize-space(@TasadeRetencion))"/>
      <xsl:value-of select="concat('|', normalize-space(@Importe))"/>
    </xsl:for-each>
    <xsl:for-each select="implocal:TrasladosLocales">
      <xsl:value-of select="concat('|', normalize-space(@ImpLocTrasladado))"/>
      <xsl:value-of select="concat('|', normalize-space(@TasadeTraslado))"/>
      <xsl:value-of select="concat('|', normalize-space(@Importe))"/>
    </xsl:for-each>
  </xsl:template>

  <!-- Fiscal legends: version, then each legend. -->
  <xsl:template match="leyendasFisc:LeyendasFiscales">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:for-each select="leyendasFisc:Leyenda">
      <xsl:apply-templates select="@disposicionFiscal" mode="each"/>
      <xsl:apply-templates select="@norma" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@textoLeyenda))"/>
    </xsl:for-each>
  </xsl:template>

  <!-- Retail: its values are element texts. Every allowance's service type, then every
       allowance's amount. -->
  <xsl:template match="detallista:detallista">
    <xsl:value-of select="concat('|', normalize-space(@documentStructureVersion))"/>
    <xsl:apply-templates select="detallista:orderIdentification/detallista:referenceIdentification" mode="each"/>
    <xsl:apply-templates select="(detallista:orderIdentification/detallista:ReferenceDate)[1]" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(detallista:buyer/detallista:gln))"/>
    <xsl:value-of select="concat('|', normalize-space(detallista:seller/detallista:gln))"/>
    <xsl:value-of select="concat('|', normalize-space(detallista:seller/detallista:alternatePartyIdentification))"/>
    <xsl:value-of select="concat('|', normalize-space(detallista:totalAmount/detallista:Amount))"/>
    <xsl:apply-templates select="detallista:TotalAllowanceCharge/detallista:specialServicesType" mode="each"/>
    <xsl:apply-templates select="detallista:TotalAllowanceCharge/detallista:Amount" mode="each"/>
  </xsl:template>

  <!-- Donees 1.1; the earlier chains' version 1.0 has no legend. -->
  <xsl:template match="donat:Donatarias">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@noAutorizacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@fechaAutorizacion))"/>
    <xsl:if test="not($earlier)">
      <xsl:value-of select="concat('|', normalize-space(@leyenda))"/>
    </xsl:if>
  </xsl:template>

  <!-- Foreign currency trading. -->
  <xsl:template match="divisas:Divisas">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@tipoOperacion))"/>
  </xsl:template>

  <!-- Bank account statement: each fiscal movement. -->
  <xsl:template match="ecb:EstadoDeCuentaBancario">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@numeroCuenta))"/>
    <xsl:value-of select="concat('|', normalize-space(@nombreCliente))"/>
    <xsl:for-each select="ecb:Movimientos/ecb:MovimientoECBFiscal">
      <xsl:value-of select="concat('|', normalize-space(@fecha))"/>
      <xsl:value-of select="concat('|', normalize-space(@RFCenajenante))"/>
      <xsl:value-of select="concat('|', normalize-space(@Importe))"/>
    </xsl:for-each>
  </xsl:template>

  <!-- Fuel account statement (first version) and fuel consumption: the same concept layout, with
       transferred or determined taxes. -->
  <xsl:template match="ecc:EstadoDeCuentaCombustible">
    <xsl:value-of select="concat('|', normalize-space(@tipoOperacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@numeroDeCuenta))"/>
    <xsl:apply-templates select="@subTotal" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@total))"/>
    <xsl:apply-templates select="ecc:Conceptos/ecc:ConceptoEstadoDeCuentaCombustible"/>
  </xsl:template>

  <xsl:template match="consumo:ConsumoDeCombustibles">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@tipoOperacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@numeroDeCuenta))"/>
    <xsl:apply-templates select="@subTotal" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@total))"/>
    <xsl:apply-templates select="consumo:Conceptos/consumo:ConceptoConsumoDeCombustibles"/>
  </xsl:template>

  <xsl:template match="ecc:ConceptoEstadoDeCuentaCombustible | consumo:ConceptoConsumoDeCombustibles">
    <xsl:value-of select="concat('|', normalize-space(@identificador))"/>
    <xsl:value-of select="concat('|', normalize-space(@fecha))"/>
    <xsl:value-of select="concat('|', normalize-space(@rfc))"/>
    <xsl:value-of select="concat('|', normalize-space(@claveEstacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@cantidad))"/>
    <xsl:value-of select="concat('|', normalize-space(@nombreCombustible))"/>
    <xsl:value-of select="concat('|', normalize-space(@folioOperacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@valorUnitario))"/>
    <xsl:value-of select="concat('|', normalize-space(@importe))"/>
    <xsl:apply-templates select="ecc:Traslados/ecc:Traslado | consumo:Determinados/consumo:Determinado"/>
  </xsl:template>

  <!-- Fuel account statement 1.1. -->
  <xsl:template match="ecc11:EstadoDeCuentaCombustible">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@TipoOperacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@NumeroDeCuenta))"/>
    <xsl:value-of select="concat('|', normalize-space(@SubTotal))"/>
    <xsl:value-of select="concat('|', normalize-space(@Total))"/>
    <xsl:for-each select="ecc11:Conceptos/ecc11:ConceptoEstadoDeCuentaCombustible">
      <xsl:value-of select="concat('|', normalize-space(@Identificador))"/>
      <xsl:value-of select="concat('|', normalize-space(@Fecha))"/>
      <xsl:value-of select="concat('|', normalize-space(@Rfc))"/>
      <xsl:value-of select="concat('|', normalize-space(@ClaveEstacion))"/>
      <xsl:apply-templates select="@TAR" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@Cantidad))"/>
      <xsl:value-of select="concat('|', normalize-space(@NoIdentificacion))"/>
      <xsl:apply-templates select="@Unidad" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@NombreCombustible))"/>
      <xsl:value-of select="concat('|', normalize-space(@FolioOperacion))"/>
      <xsl:value-of select="concat('|', normalize-space(@ValorUnitario))"/>
      <xsl:value-of select="concat('|', normalize-space(@Importe))"/>
      <xsl:for-each select="ecc11:Traslados/ecc11:Traslado">
        <xsl:value-of select="concat('|', normalize-space(@Impuesto))"/>
        <xsl:value-of select="concat('|', normalize-space(@TasaoCuota))"/>
        <xsl:value-of select="concat('|', normalize-space(@Importe))"/>
      </xsl:for-each>
    </xsl:for-each>
  </xsl:template>

  <!-- Grocery vouchers: each voucher. -->
  <xsl:template match="vales:ValesDeDespensa">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@tipoOperacion))"/>
    <xsl:apply-templates select="@registroPatronal" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@numeroDeCuenta))"/>
    <xsl:value-of select="concat('|', normalize-space(@total))"/>
    <xsl:for-each select="vales:Conceptos/vales:Concepto">
      <xsl:value-of select="concat('|', normalize-space(@identificador))"/>
      <xsl:value-of select="concat('|', normalize-space(@fecha))"/>
      <xsl:value-of select="concat('|', normalize-space(@rfc))"/>
      <xsl:value-of select="concat('|', normalize-space(@curp))"/>
      <xsl:value-of select="concat('|', normalize-space(@nombre))"/>
      <xsl:apply-templates select="@numSeguridadSocial" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@importe))"/>
    </xsl:for-each>
  </xsl:template>

  <!-- Providers of CFD services. -->
  <!-- Providers of CFD services to taxpayers, known to the CFD chains only. -->
  <xsl:template match="psgcfdsp:PrestadoresDeServiciosDeCFDSP">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@nombre))"/>
    <xsl:value-of select="concat('|', normalize-space(@rfc))"/>
    <xsl:value-of select="concat('|', normalize-space(@noCertificado))"/>
    <xsl:value-of select="concat('|', normalize-space(@fechaPublicacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@noAutorizacion))"/>
  </xsl:template>

  <xsl:template match="psgecfd:PrestadoresDeServiciosDeCFD">
    <xsl:value-of select="concat('|', normalize-space(@nombre))"/>
    <xsl:value-of select="concat('|', normalize-space(@rfc))"/>
    <xsl:value-of select="concat('|', normalize-space(@noCertificado))"/>
    <xsl:value-of select="concat('|', normalize-space(@fechaAutorizacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@noAutorizacion))"/>
  </xsl:template>

  <!-- Coordinated integrated natural persons (passenger transport). -->
  <xsl:template match="pfic:PFintegranteCoordinado">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@ClaveVehicular))"/>
    <xsl:value-of select="concat('|', normalize-space(@Placa))"/>
    <xsl:apply-templates select="@RFCPF" mode="each"/>
  </xsl:template>

  <!-- Foreign tourist passengers: each transit. -->
  <xsl:template match="tpe:TuristaPasajeroExtranjero">
    <xsl:value-of select="concat('|', normalize-space(@version))"/>
    <xsl:value-of select="concat('|', normalize-space(@fechadeTransito))"/>
    <xsl:value-of select="concat('|', normalize-space(@tipoTransito))"/>
    <xsl:for-each select="tpe:datosTransito">
      <xsl:value-of select="concat('|', normalize-space(@Via))"/>
      <xsl:value-of select="concat('|', normalize-space(@TipoId))"/>
      <xsl:value-of select="concat('|', normalize-space(@NumeroId))"/>
      <xsl:value-of select="concat('|', normalize-space(@Nacionalidad))"/>
      <xsl:value-of select="concat('|', normalize-space(@EmpresaTransporte))"/>
      <xsl:apply-templates select="@IdTransporte" mode="each"/>
    </xsl:for-each>
  </xsl:template>

  <!-- Interbank transfers (SPEI): each third-party transfer with its payer and payee. -->
  <xsl:template match="spei:Complemento_SPEI">
    <xsl:for-each select="spei:SPEI_Tercero">
      <xsl:value-of select="concat('|', normalize-space(@FechaOperacion))"/>
      <xsl:value-of select="concat('|', normalize-space(@Hora))"/>
      <xsl:value-of select="concat('|', normalize-space(@ClaveSPEI))"/>
      <xsl:value-of select="concat('|', normalize-space(@sello))"/>
      <xsl:value-of select="concat('|', normalize-space(@numeroCertificado))"/>
      <xsl:for-each select="spei:Ordenante">
        <xsl:value-of select="concat('|', normalize-space(@BancoEmisor))"/>
        <xsl:value-of select="concat('|', normalize-space(@Nombre))"/>
        <xsl:value-of select="concat('|', normalize-space(@TipoCuenta))"/>
        <xsl:value-of select="concat('|', normalize-space(@Cuenta))"/>
        <xsl:value-of select="concat('|', normalize-space(@RFC))"/>
      </xsl:for-each>
      <xsl:for-each select="spei:Beneficiario">
        <xsl:value-of select="concat('|', normalize-space(@BancoReceptor))"/>
        <xsl:value-of select="concat('|', normalize-space(@Nombre))"/>
        <xsl:value-of select="concat('|', normalize-space(@TipoCuenta))"/>
        <xsl:value-of select="concat('|', normalize-space(@Cuenta))"/>
        <xsl:value-of select="concat('|', normalize-space(@RFC))"/>
        <xsl:value-of select="concat('|', normalize-space(@Concepto))"/>
        <xsl:apply-templates select="@IVA" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@MontoPago))"/>
      </xsl:for-each>
    </xsl:for-each>
  </xsl:template>

  <!-- Fiscal registry (credit institutions). -->
  <xsl:template match="registrofiscal:CFDIRegistroFiscal">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@Folio))"/>
  </xsl:template>

  <!-- Payment in kind (works of art). -->
  <xsl:template match="pagoenespecie:PagoEnEspecie">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@CvePIC))"/>
    <xsl:value-of select="concat('|', normalize-space(@FolioSolDon))"/>
    <xsl:value-of select="concat('|', normalize-space(@PzaArtNombre))"/>
    <xsl:value-of select="concat('|', normalize-space(@PzaArtTecn))"/>
    <xsl:value-of select="concat('|', normalize-space(@PzaArtAProd))"/>
    <xsl:value-of select="concat('|', normalize-space(@PzaArtDim))"/>
  </xsl:template>

  <!-- Airlines: the airport fee, then the other charges. -->
  <xsl:template match="aerolineas:Aerolineas">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@TUA))"/>
    <xsl:for-each select="aerolineas:OtrosCargos">
      <xsl:value-of select="concat('|', normalize-space(@TotalCargos))"/>
      <xsl:for-each select="aerolineas:Cargo">
        <xsl:value-of select="concat('|', normalize-space(@CodigoCargo))"/>
        <xsl:value-of select="concat('|', normalize-space(@Importe))"/>
      </xsl:for-each>
    </xsl:for-each>
  </xsl:template>

  <!-- Notaries public: properties, operation, notary, sellers and buyers. -->
  <xsl:template match="notarios:NotariosPublicos">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:for-each select="notarios:DescInmuebles/notarios:DescInmueble">
      <xsl:value-of select="concat('|', normalize-space(@TipoInmueble))"/>
      <xsl:value-of select="concat('|', normalize-space(@Calle))"/>
      <xsl:apply-templates select="@NoExterior" mode="each"/>
      <xsl:apply-templates select="@NoInterior" mode="each"/>
      <xsl:apply-templates select="@Colonia" mode="each"/>
      <xsl:apply-templates select="@Localidad" mode="each"/>
      <xsl:apply-templates select="@Referencia" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@Municipio))"/>
      <xsl:value-of select="concat('|', normalize-space(@Estado))"/>
      <xsl:value-of select="concat('|', normalize-space(@Pais))"/>
      <xsl:value-of select="concat('|', normalize-space(@CodigoPostal))"/>
    </xsl:for-each>
    <xsl:for-each select="notarios:DatosOperacion">
      <xsl:value-of select="concat('|', normalize-space(@NumInstrumentoNotarial))"/>
      <xsl:value-of select="concat('|', normalize-space(@FechaInstNotarial))"/>
      <xsl:value-of select="concat('|', normalize-space(@MontoOperacion))"/>
      <xsl:value-of select="concat('|', normalize-space(@Subtotal))"/>
      <xsl:value-of select="concat('|', normalize-space(@IVA))"/>
    </xsl:for-each>
    <xsl:for-each select="notarios:DatosNotario">
      <xsl:value-of select="concat('|', normalize-space(@CURP))"/>
      <xsl:value-of select="concat('|', normalize-space(@NumNotaria))"/>
      <xsl:value-of select="concat('|', normalize-space(@EntidadFederativa))"/>
      <xsl:apply-templates select="@Adscripcion" mode="each"/>
    </xsl:for-each>
    <xsl:for-each select="notarios:DatosEnajenante">
      <xsl:value-of select="concat('|', normalize-space(@CoproSocConyugalE))"/>
      <!-- a single seller: the paternal surname and the CURP are required -->
      <xsl:for-each select="notarios:DatosUnEnajenante">
        <xsl:value-of select="concat('|', normalize-space(@Nombre))"/>
        <xsl:value-of select="concat('|', normalize-space(@ApellidoPaterno))"/>
        <xsl:apply-templates select="@ApellidoMaterno" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@RFC))"/>
        <xsl:value-of select="concat('|', normalize-space(@CURP))"/>
      </xsl:for-each>
      <xsl:apply-templates select="notarios:DatosEnajenantesCopSC/notarios:DatosEnajenanteCopSC"/>
    </xsl:for-each>
    <xsl:for-each select="notarios:DatosAdquiriente">
      <xsl:value-of select="concat('|', normalize-space(@CoproSocConyugalE))"/>
      <xsl:for-each select="notarios:DatosUnAdquiriente">
        <xsl:value-of select="concat('|', normalize-space(@Nombre))"/>
        <xsl:apply-templates select="@ApellidoPaterno" mode="each"/>
        <xsl:apply-templates select="@ApellidoMaterno" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@RFC))"/>
        <xsl:apply-templates select="@CURP" mode="each"/>
      </xsl:for-each>
      <xsl:apply-templates select="notarios:DatosAdquirientesCopSC/notarios:DatosAdquirienteCopSC"/>
    </xsl:for-each>
  </xsl:template>

  <!-- A co-owner or member of a conjugal partnership, seller or buyer alike. -->
  <xsl:template match="notarios:DatosEnajenanteCopSC | notarios:DatosAdquirienteCopSC">
    <xsl:value-of select="concat('|', normalize-space(@Nombre))"/>
    <xsl:apply-templates select="@ApellidoPaterno" mode="each"/>
    <xsl:apply-templates select="@ApellidoMaterno" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@RFC))"/>
    <xsl:apply-templates select="@CURP" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@Porcentaje))"/>
  </xsl:template>

  <!-- Used vehicle bought from a natural person. -->
  <xsl:template match="vehiculousado:VehiculoUsado">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@montoAdquisicion))"/>
    <xsl:value-of select="concat('|', normalize-space(@montoEnajenacion))"/>
    <xsl:value-of select="concat('|', normalize-space(@claveVehicular))"/>
    <xsl:value-of select="concat('|', normalize-space(@marca))"/>
    <xsl:value-of select="concat('|', normalize-space(@tipo))"/>
    <xsl:value-of select="concat('|', normalize-space(@modelo))"/>
    <xsl:apply-templates select="@numeroMotor" mode="each"/>
    <xsl:apply-templates select="@numeroSerie" mode="each"/>
    <xsl:apply-templates select="@NIV" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@valor))"/>
    <xsl:apply-templates select="vehiculousado:InformacionAduanera"/>
  </xsl:template>

  <!-- Partial construction services: the licence, then each property. -->
  <xsl:template match="servicioparcial:parcialesconstruccion">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@NumPerLicoAut))"/>
    <xsl:for-each select="servicioparcial:Inmueble">
      <xsl:value-of select="concat('|', normalize-space(@Calle))"/>
      <xsl:apply-templates select="@NoExterior" mode="each"/>
      <xsl:apply-templates select="@NoInterior" mode="each"/>
      <xsl:apply-templates select="@Colonia" mode="each"/>
      <xsl:apply-templates select="@Localidad" mode="each"/>
      <xsl:apply-templates select="@Referencia" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@Municipio))"/>
      <xsl:value-of select="concat('|', normalize-space(@Estado))"/>
      <xsl:value-of select="concat('|', normalize-space(@CodigoPostal))"/>
    </xsl:for-each>
  </xsl:template>

  <!-- Certificate of destruction of a vehicle. -->
  <xsl:template match="destruccion:certificadodedestruccion">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@Serie))"/>
    <xsl:value-of select="concat('|', normalize-space(@NumFolDesVeh))"/>
    <xsl:for-each select="destruccion:VehiculoDestruido">
      <xsl:value-of select="concat('|', normalize-space(@Marca))"/>
      <xsl:value-of select="concat('|', normalize-space(@TipooClase))"/>
      <xsl:value-of select="concat('|', normalize-space(@Año))"/>
      <xsl:apply-templates select="@Modelo" mode="each"/>
      <xsl:apply-templates select="@NIV" mode="each"/>
      <xsl:apply-templates select="@NumSerie" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@NumPlacas))"/>
      <xsl:apply-templates select="@NumMotor" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@NumFolTarjCir))"/>
    </xsl:for-each>
    <xsl:for-each select="destruccion:InformacionAduanera">
      <xsl:value-of select="concat('|', normalize-space(@NumPedImp))"/>
      <xsl:value-of select="concat('|', normalize-space(@Fecha))"/>
      <xsl:value-of select="concat('|', normalize-space(@Aduana))"/>
    </xsl:for-each>
  </xsl:template>

  <!-- Vehicle renewal and replacement decree: a renewal lists several used vehicles, a
       replacement one; both then the new or semi-new vehicle. -->
  <xsl:template match="decreto:renovacionysustitucionvehiculos">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@TipoDeDecreto))"/>
    <xsl:for-each select="decreto:DecretoRenovVehicular">
      <xsl:value-of select="concat('|', normalize-space(@VehEnaj))"/>
      <xsl:for-each select="decreto:VehiculosUsadosEnajenadoPermAlFab">
        <xsl:value-of select="concat('|', normalize-space(@PrecioVehUsado))"/>
        <xsl:value-of select="concat('|', normalize-space(@TipoVeh))"/>
        <xsl:value-of select="concat('|', normalize-space(@Marca))"/>
        <xsl:value-of select="concat('|', normalize-space(@TipooClase))"/>
        <xsl:value-of select="concat('|', normalize-space(@Año))"/>
        <xsl:apply-templates select="@Modelo" mode="each"/>
        <xsl:apply-templates select="@NIV" mode="each"/>
        <xsl:apply-templates select="@NumSerie" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@NumPlacas))"/>
        <xsl:apply-templates select="@NumMotor" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@NumFolTarjCir))"/>
        <xsl:apply-templates select="@NumPedIm" mode="each"/>
        <xsl:apply-templates select="@Aduana" mode="each"/>
        <xsl:apply-templates select="@FechaRegulVeh" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@Foliofiscal))"/>
      </xsl:for-each>
      <xsl:apply-templates select="decreto:VehiculoNuvoSemEnajenadoFabAlPerm"/>
    </xsl:for-each>
    <xsl:for-each select="decreto:DecretoSustitVehicular">
      <xsl:value-of select="concat('|', normalize-space(@VehEnaj))"/>
      <xsl:for-each select="decreto:VehiculoUsadoEnajenadoPermAlFab">
        <xsl:value-of select="concat('|', normalize-space(@PrecioVehUsado))"/>
        <xsl:value-of select="concat('|', normalize-space(@TipoVeh))"/>
        <xsl:value-of select="concat('|', normalize-space(@Marca))"/>
        <xsl:value-of select="concat('|', normalize-space(@TipooClase))"/>
        <xsl:value-of select="concat('|', normalize-space(@Año))"/>
        <xsl:apply-templates select="@Modelo" mode="each"/>
        <xsl:apply-templates select="@NIV" mode="each"/>
        <xsl:apply-templates select="@NumSerie" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@NumPlacas))"/>
        <xsl:apply-templates select="@NumMotor" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@NumFolTarjCir))"/>
        <xsl:value-of select="concat('|', normalize-space(@NumFolAvisoint))"/>
        <xsl:value-of select="concat('|', normalize-space(@NumPedIm))"/>
        <xsl:value-of select="concat('|', normalize-space(@Aduana))"/>
        <xsl:value-of select="concat('|', normalize-space(@FechaRegulVeh))"/>
        <xsl:value-of select="concat('|', normalize-space(@Foliofiscal))"/>
      </xsl:for-each>
      <xsl:apply-templates select="decreto:VehiculoNuvoSemEnajenadoFabAlPerm"/>
    </xsl:for-each>
  </xsl:template>

  <xsl:template match="decreto:VehiculoNuvoSemEnajenadoFabAlPerm">
    <xsl:value-of select="concat('|', normalize-space(@Año))"/>
    <xsl:apply-templates select="@Modelo" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@NumPlacas))"/>
    <xsl:apply-templates select="@RFC" mode="each"/>
  </xsl:template>

  <!-- Works of art and antiques. -->
  <xsl:template match="obrasarte:obrasarteantiguedades">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@TipoBien))"/>
    <xsl:apply-templates select="@OtrosTipoBien" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@TituloAdquirido))"/>
    <xsl:apply-templates select="@OtrosTituloAdquirido" mode="each"/>
    <xsl:apply-templates select="@Subtotal" mode="each"/>
    <xsl:apply-templates select="@IVA" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@FechaAdquisicion))"/>
    <xsl:value-of select="concat('|', normalize-space(@CaracterísticasDeObraoPieza))"/>
  </xsl:template>

  <!-- Electoral institute (versions 1.0 and 1.1 alike): each state with its accounting ids. -->
  <xsl:template match="ine:INE">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@TipoProceso))"/>
    <xsl:apply-templates select="@TipoComite" mode="each"/>
    <xsl:apply-templates select="@IdContabilidad" mode="each"/>
    <xsl:for-each select="ine:Entidad">
      <xsl:value-of select="concat('|', normalize-space(@ClaveEntidad))"/>
      <xsl:apply-templates select="@Ambito" mode="each"/>
      <xsl:for-each select="ine:Contabilidad">
        <xsl:value-of select="concat('|', normalize-space(@IdContabilidad))"/>
      </xsl:for-each>
    </xsl:for-each>
  </xsl:template>

  <!-- Foreign trade 1.0 and 1.1: the operation, the parties, then each good. -->
  <xsl:template match="cce:ComercioExterior">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@TipoOperacion))"/>
    <xsl:call-template name="foreign-trade-operation"/>
    <xsl:for-each select="cce:Emisor">
      <xsl:apply-templates select="@Curp" mode="each"/>
    </xsl:for-each>
    <xsl:for-each select="cce:Receptor">
      <xsl:apply-templates select="@Curp" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@NumRegIdTrib))"/>
    </xsl:for-each>
    <xsl:for-each select="cce:Destinatario">
      <xsl:apply-templates select="@NumRegIdTrib" mode="each"/>
      <xsl:apply-templates select="@Rfc" mode="each"/>
      <xsl:apply-templates select="@Curp" mode="each"/>
      <xsl:apply-templates select="@Nombre" mode="each"/>
      <xsl:apply-templates select="cce:Domicilio"/>
    </xsl:for-each>
    <xsl:apply-templates select="cce:Mercancias/cce:Mercancia"/>
  </xsl:template>

  <xsl:template match="cce11:ComercioExterior">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:apply-templates select="@MotivoTraslado" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@TipoOperacion))"/>
    <xsl:call-template name="foreign-trade-operation"/>
    <xsl:for-each select="cce11:Emisor">
      <xsl:apply-templates select="@Curp" mode="each"/>
      <xsl:apply-templates select="cce11:Domicilio"/>
    </xsl:for-each>
    <xsl:for-each select="cce11:Propietario">
      <xsl:value-of select="concat('|', normalize-space(@NumRegIdTrib))"/>
      <xsl:value-of select="concat('|', normalize-space(@ResidenciaFiscal))"/>
    </xsl:for-each>
    <xsl:for-each select="cce11:Receptor">
      <xsl:apply-templates select="@NumRegIdTrib" mode="each"/>
      <xsl:apply-templates select="cce11:Domicilio"/>
    </xsl:for-each>
    <xsl:for-each select="cce11:Destinatario">
      <xsl:apply-templates select="@NumRegIdTrib" mode="each"/>
      <xsl:apply-templates select="@Nombre" mode="each"/>
      <xsl:apply-templates select="cce11:Domicilio"/>
    </xsl:for-each>
    <xsl:apply-templates select="cce11:Mercancias/cce11:Mercancia"/>
  </xsl:template>

  <!-- The customs terms both versions share, after the operation type. -->
  <xsl:template name="foreign-trade-operation">
    <xsl:apply-templates select="@ClaveDePedimento" mode="each"/>
    <xsl:apply-templates select="@CertificadoOrigen" mode="each"/>
    <xsl:apply-templates select="@NumCertificadoOrigen" mode="each"/>
    <xsl:apply-templates select="@NumeroExportadorConfiable" mode="each"/>
    <xsl:apply-templates select="@Incoterm" mode="each"/>
    <xsl:apply-templates select="@Subdivision" mode="each"/>
    <xsl:apply-templates select="@Observaciones" mode="each"/>
    <xsl:apply-templates select="@TipoCambioUSD" mode="each"/>
    <xsl:apply-templates select="@TotalUSD" mode="each"/>
  </xsl:template>

  <xsl:template match="cce:Domicilio | cce11:Domicilio">
    <xsl:value-of select="concat('|', normalize-space(@Calle))"/>
    <xsl:apply-templates select="@NumeroExterior" mode="each"/>
    <xsl:apply-templates select="@NumeroInterior" mode="each"/>
    <xsl:apply-templates select="@Colonia" mode="each"/>
    <xsl:apply-templates select="@Localidad" mode="each"/>
    <xsl:apply-templates select="@Referencia" mode="each"/>
    <xsl:apply-templates select="@Municipio" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@Estado))"/>
    <xsl:value-of select="concat('|', normalize-space(@Pais))"/>
    <xsl:value-of select="concat('|', normalize-space(@CodigoPostal))"/>
  </xsl:template>

  <xsl:template match="cce:Mercancia | cce11:Mercancia">
    <xsl:value-of select="concat('|', normalize-space(@NoIdentificacion))"/>
    <xsl:apply-templates select="@FraccionArancelaria" mode="each"/>
    <xsl:apply-templates select="@CantidadAduana" mode="each"/>
    <xsl:apply-templates select="@UnidadAduana" mode="each"/>
    <xsl:apply-templates select="@ValorUnitarioAduana" mode="each"/>
    <xsl:value-of select="concat('|', normalize-space(@ValorDolares))"/>
    <xsl:for-each select="cce:DescripcionesEspecificas | cce11:DescripcionesEspecificas">
      <xsl:value-of select="concat('|', normalize-space(@Marca))"/>
      <xsl:apply-templates select="@Modelo" mode="each"/>
      <xsl:apply-templates select="@SubModelo" mode="each"/>
      <xsl:apply-templates select="@NumeroSerie" mode="each"/>
    </xsl:for-each>
  </xsl:template>

  <!-- Payroll 1.1 (and 1.0, whose chain is shorter); any other version gives no values. -->
  <xsl:template match="nomina:Nomina">
    <xsl:choose>
      <xsl:when test="@Version = '1.0'">
        <xsl:value-of select="concat('|', normalize-space(@Version))"/>
        <xsl:value-of select="concat('|', normalize-space(@RegistroPatronal))"/>
        <xsl:value-of select="concat('|', normalize-space(@NumEmpleado))"/>
        <xsl:value-of select="concat('|', normalize-space(@CURP))"/>
        <xsl:value-of select="concat('|', normalize-space(@TipoRegimen))"/>
        <xsl:apply-templates select="@NumSeguridadSocial" mode="each"/>
        <xsl:apply-templates select="@CLABE" mode="each"/>
        <xsl:apply-templates select="@Banco" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(nomina:Ingresos/@TotalGravado))"/>
        <xsl:value-of select="concat('|', normalize-space(nomina:Ingresos/@TotalExento))"/>
        <xsl:value-of select="concat('|', normalize-space(nomina:Descuentos/@Total))"/>
      </xsl:when>
      <xsl:when test="@Version = '1.1'">
        <xsl:value-of select="concat('|', normalize-space(@Version))"/>
        <xsl:apply-templates select="@RegistroPatronal" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@NumEmpleado))"/>
        <xsl:value-of select="concat('|', normalize-space(@CURP))"/>
        <xsl:value-of select="concat('|', normalize-space(@TipoRegimen))"/>
        <xsl:apply-templates select="@NumSeguridadSocial" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@FechaPago))"/>
        <xsl:value-of select="concat('|', normalize-space(@FechaInicialPago))"/>
        <xsl:value-of select="concat('|', normalize-space(@FechaFinalPago))"/>
        <xsl:value-of select="concat('|', normalize-space(@NumDiasPagados))"/>
        <xsl:apply-templates select="@Departamento" mode="each"/>
        <xsl:apply-templates select="@CLABE" mode="each"/>
        <xsl:apply-templates select="@Banco" mode="each"/>
        <xsl:apply-templates select="@FechaInicioRelLaboral" mode="each"/>
        <xsl:apply-templates select="@Antiguedad" mode="each"/>
        <xsl:apply-templates select="@Puesto" mode="each"/>
        <xsl:apply-templates select="@TipoContrato" mode="each"/>
        <xsl:apply-templates select="@TipoJornada" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@PeriodicidadPago))"/>
        <xsl:apply-templates select="@SalarioBaseCotApor" mode="each"/>
        <xsl:apply-templates select="@RiesgoPuesto" mode="each"/>
        <xsl:apply-templates select="@SalarioDiarioIntegrado" mode="each"/>
        <xsl:for-each select="nomina:Percepciones">
          <xsl:value-of select="concat('|', normalize-space(@TotalGravado))"/>
          <xsl:value-of select="concat('|', normalize-space(@TotalExento))"/>
          <xsl:for-each select="nomina:Percepcion">
            <xsl:value-of select="concat('|', normalize-space(@TipoPercepcion))"/>
            <xsl:call-template name="payroll-item"/>
          </xsl:for-each>
        </xsl:for-each>
        <xsl:for-each select="nomina:Deducciones">
          <xsl:value-of select="concat('|', normalize-space(@TotalGravado))"/>
          <xsl:value-of select="concat('|', normalize-space(@TotalExento))"/>
          <xsl:for-each select="nomina:Deduccion">
            <xsl:value-of select="concat('|', normalize-space(@TipoDeduccion))"/>
            <xsl:call-template name="payroll-item"/>
          </xsl:for-each>
        </xsl:for-each>
        <xsl:for-each select="nomina:Incapacidades/nomina:Incapacidad">
          <xsl:value-of select="concat('|', normalize-space(@DiasIncapacidad))"/>
          <xsl:value-of select="concat('|', normalize-space(@TipoIncapacidad))"/>
          <xsl:value-of select="concat('|', normalize-space(@Descuento))"/>
        </xsl:for-each>
        <xsl:apply-templates select="nomina:HorasExtras/nomina:HorasExtra"/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <!-- A payroll 1.1 perception or deduction after its type. -->
  <xsl:template name="payroll-item">
    <xsl:value-of select="concat('|', normalize-space(@Clave))"/>
    <xsl:value-of select="concat('|', normalize-space(@Concepto))"/>
    <xsl:value-of select="concat('|', normalize-space(@ImporteGravado))"/>
    <xsl:value-of select="concat('|', normalize-space(@ImporteExento))"/>
  </xsl:template>

  <!-- Overtime, payroll 1.1 and 1.2 alike. -->
  <xsl:template match="nomina:HorasExtra | nomina12:HorasExtra">
    <xsl:value-of select="concat('|', normalize-space(@Dias))"/>
    <xsl:value-of select="concat('|', normalize-space(@TipoHoras))"/>
    <xsl:value-of select="concat('|', normalize-space(@HorasExtra))"/>
    <xsl:value-of select="concat('|', normalize-space(@ImportePagado))"/>
  </xsl:template>

  <!-- Payroll 1.2: the period, employer, employee, perceptions, deductions, other payments and
       disabilities. -->
  <xsl:template match="nomina12:Nomina">
    <xsl:value-of select="concat('|', normalize-space(@Version))"/>
    <xsl:value-of select="concat('|', normalize-space(@TipoNomina))"/>
    <xsl:value-of select="concat('|', normalize-space(@FechaPago))"/>
    <xsl:value-of select="concat('|', normalize-space(@FechaInicialPago))"/>
    <xsl:value-of select="concat('|', normalize-space(@FechaFinalPago))"/>
    <xsl:value-of select="concat('|', normalize-space(@NumDiasPagados))"/>
    <xsl:apply-templates select="@TotalPercepciones" mode="each"/>
    <xsl:apply-templates select="@TotalDeducciones" mode="each"/>
    <xsl:apply-templates select="@TotalOtrosPagos" mode="each"/>
    <xsl:for-each select="nomina12:Emisor">
      <xsl:apply-templates select="@Curp" mode="each"/>
      <xsl:apply-templates select="@RegistroPatronal" mode="each"/>
      <xsl:apply-templates select="@RfcPatronOrigen" mode="each"/>
      <xsl:for-each select="nomina12:EntidadSNCF">
        <xsl:value-of select="concat('|', normalize-space(@OrigenRecurso))"/>
        <xsl:apply-templates select="@MontoRecursoPropio" mode="each"/>
      </xsl:for-each>
    </xsl:for-each>
    <xsl:for-each select="nomina12:Receptor">
      <xsl:value-of select="concat('|', normalize-space(@Curp))"/>
      <xsl:apply-templates select="@NumSeguridadSocial" mode="each"/>
      <xsl:apply-templates select="@FechaInicioRelLaboral" mode="each"/>
      <xsl:apply-templates select="@Antigüedad" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@TipoContrato))"/>
      <xsl:apply-templates select="@Sindicalizado" mode="each"/>
      <xsl:apply-templates select="@TipoJornada" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@TipoRegimen))"/>
      <xsl:value-of select="concat('|', normalize-space(@NumEmpleado))"/>
      <xsl:apply-templates select="@Departamento" mode="each"/>
      <xsl:apply-templates select="@Puesto" mode="each"/>
      <xsl:apply-templates select="@RiesgoPuesto" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@PeriodicidadPago))"/>
      <xsl:apply-templates select="@Banco" mode="each"/>
      <xsl:apply-templates select="@CuentaBancaria" mode="each"/>
      <xsl:apply-templates select="@SalarioBaseCotApor" mode="each"/>
      <xsl:apply-templates select="@SalarioDiarioIntegrado" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@ClaveEntFed))"/>
      <xsl:for-each select="nomina12:SubContratacion">
        <xsl:value-of select="concat('|', normalize-space(@RfcLabora))"/>
        <xsl:value-of select="concat('|', normalize-space(@PorcentajeTiempo))"/>
      </xsl:for-each>
    </xsl:for-each>
    <xsl:for-each select="nomina12:Percepciones">
      <xsl:apply-templates select="@TotalSueldos" mode="each"/>
      <xsl:apply-templates select="@TotalSeparacionIndemnizacion" mode="each"/>
      <xsl:apply-templates select="@TotalJubilacionPensionRetiro" mode="each"/>
      <xsl:value-of select="concat('|', normalize-space(@TotalGravado))"/>
      <xsl:value-of select="concat('|', normalize-space(@TotalExento))"/>
      <xsl:for-each select="nomina12:Percepcion">
        <xsl:value-of select="concat('|', normalize-space(@TipoPercepcion))"/>
        <xsl:value-of select="concat('|', normalize-space(@Clave))"/>
        <xsl:value-of select="concat('|', normalize-space(@Concepto))"/>
        <xsl:value-of select="concat('|', normalize-space(@ImporteGravado))"/>
        <xsl:value-of select="concat('|', normalize-space(@ImporteExento))"/>
        <xsl:for-each select="nomina12:AccionesOTitulos">
          <xsl:value-of select="concat('|', normalize-space(@ValorMercado))"/>
          <xsl:value-of select="concat('|', normalize-space(@PrecioAlOtorgarse))"/>
        </xsl:for-each>
        <xsl:apply-templates select="nomina12:HorasExtra"/>
      </xsl:for-each>
      <xsl:for-each select="nomina12:JubilacionPensionRetiro">
        <xsl:apply-templates select="@TotalUnaExhibicion" mode="each"/>
        <xsl:apply-templates select="@TotalParcialidad" mode="each"/>
        <xsl:apply-templates select="@MontoDiario" mode="each"/>
        <xsl:value-of select="concat('|', normalize-space(@IngresoAcumulable))"/>
        <xsl:value-of select="concat('|', normalize-space(@IngresoNoAcumulable))"/>
      </xsl:for-each>
      <xsl:for-each select="nomina12:SeparacionIndemnizacion">
        <xsl:value-of select="concat('|', normalize-space(@TotalPagado))"/>
        <xsl:value-of select="concat('|', normalize-space(@NumAñosServicio))"/>
        <xsl:value-of select="concat('|', normalize-space(@UltimoSueldoMensOrd))"/>
        <xsl:value-of select="concat('|', normalize-space(@IngresoAcumulable))"/>
        <xsl:value-of select="concat('|', normalize-space(@IngresoNoAcumulable))"/>
      </xsl:for-each>
    </xsl:for-each>
    <xsl:for-each select="nomina12:Deducciones">
      <xsl:apply-templates select="@TotalOtrasDeducciones" mode="each"/>
      <xsl:apply-templates select="@TotalImpuestosRetenidos" mode="each"/>
      <xsl:for-each select="nomina12:Deduccion">
        <xsl:value-of select="concat('|', normalize-space(@TipoDeduccion))"/>
        <xsl:value-of select="concat('|', normalize-space(@Clave))"/>
        <xsl:value-of select="concat('|', normalize-space(@Concepto))"/>
        <xsl:value-of select="concat('|', normalize-space(@Importe))"/>
      </xsl:for-each>
    </xsl:for-each>
    <xsl:for-each select="nomina12:OtrosPagos/nomina12:OtroPago">
      <xsl:value-of select="concat('|', normalize-space(@TipoOtroPago))"/>
      <xsl:value-of select="concat('|', normalize-space(@Clave))"/>
      <xsl:value-of select="concat('|', normalize-space(@Concepto))"/>
      <xsl:value-of select="concat('|', normalize-space(@Importe))"/>
      <xsl:for-each select="nomina12:SubsidioAlEmpleo">
        <xsl:value-of select="concat('|', normalize-space(@SubsidioCausado))"/>
      </xsl:for-each>
      <xsl:for-each select="nomina12:CompensacionSaldosAFavor">
        <xsl:value-of select="concat('|', normalize-space(@SaldoAFavor))"/>
        <xsl:value-of select="concat('|', normalize-space(@Año))"/>
        <xsl:value-of select="concat('|', normalize-space(@RemanenteSalFav))"/>
      </xsl:for-each>
    </xsl:for-each>
    <xsl:for-each select="nomina12:Incapacidades/nomina12:Incapacidad">
      <xsl:value-of select="concat('|', normalize-space(@DiasIncapacidad))"/>
      <xsl:value-of select="concat('|', normalize-space(@TipoIncapacidad))"/>
      <xsl:apply-templates select="@ImporteMonetario" mode="each"/>
    </xsl:for-each>
  </xsl:template>

</xsl:stylesheet>
